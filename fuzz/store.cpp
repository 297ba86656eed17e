// Store reader: any bytes as store.json. Whatever was read, a value saved afterwards reads back.
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

// Writes the input as the store's file, opens a store on it and reads one key as all three types,
// then sets that key to 7 and saves. A second store opened on the same folder must return 7.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    fuzz::EmptyScratch();
    engine::Context context;
    // The temporary stream closes at the end of this statement, before the store opens.
    std::ofstream(fuzz::Scratch() / engine::KeyValueStore::FileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        engine::KeyValueStore store(fuzz::Scratch());
        (void)store.GetInt("pass");
        (void)store.GetFloat("pass");
        (void)store.GetString("pass");
        store.SetInt("pass", 7);
        fuzz::Require(store.Save());
    }
    engine::KeyValueStore reread(fuzz::Scratch());
    fuzz::Require(reread.GetInt("pass") == 7);
    return 0;
}
