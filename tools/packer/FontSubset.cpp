/*
 * Cuts one face of a font file down to a set of characters with HarfBuzz and writes the result as
 * a font file of its own. The data passes from file blob to face, to subset face, to output blob
 * and then to disk. Owning pointers hold the HarfBuzz objects, so an early return releases them.
 * Characters the font lacks are listed in the result and do not fail the call.
 */
#include "FontSubset.h"

#include <hb-subset.h>
#include <hb.h>

#include <fstream>
#include <memory>

namespace packer {
namespace {

// HarfBuzz objects are reference counted: destroy gives up one reference, and the object goes with
// the last. The same holds for the three deleters below.
struct BlobFree {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceFree {
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct InputFree {
    void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
struct SetFree {
    void operator()(hb_set_t* s) const { hb_set_destroy(s); }
};

}  // namespace

bool SubsetFont(const std::filesystem::path& fontFile, unsigned faceIndex, const std::set<char32_t>& characters,
                const std::filesystem::path& outFile, FontSubsetResult& result, std::string& error) {
    const std::string name = fontFile.string();
    std::unique_ptr<hb_blob_t, BlobFree> blob(hb_blob_create_from_file_or_fail(name.c_str()));
    if (!blob) {
        error = name + ": cannot be read";
        return false;
    }
    result.sourceBytes = hb_blob_get_length(blob.get());
    const unsigned faces = hb_face_count(blob.get());
    // Faces count from 0, so a collection of 4 takes 0 to 3. HarfBuzz would answer a larger index
    // with an empty face instead of an error, hence the check before creating it.
    if (faceIndex >= faces) {
        error = name + ": has " + std::to_string(faces) + " face(s), face " + std::to_string(faceIndex) + " asked for";
        return false;
    }
    std::unique_ptr<hb_face_t, FaceFree> face(hb_face_create(blob.get(), faceIndex));

    std::unique_ptr<hb_set_t, SetFree> mapped(hb_set_create());
    hb_face_collect_unicodes(face.get(), mapped.get());
    // Cleared because the caller may pass a used result. The set is ordered, so the list comes out
    // in ascending code point order.
    result.missing.clear();
    for (char32_t c : characters)
        if (!hb_set_has(mapped.get(), c)) result.missing.push_back(c);

    std::unique_ptr<hb_subset_input_t, InputFree> input(hb_subset_input_create_or_fail());
    if (!input) {
        error = "font subsetter: out of memory";
        return false;
    }
    // This set belongs to the subset input, so it gets no owning pointer; destroying it here as
    // well would release it twice.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters) hb_set_add(unicodes, c);

    std::unique_ptr<hb_face_t, FaceFree> subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) {
        error = name + ": subsetting face " + std::to_string(faceIndex) + " failed";
        return false;
    }
    std::unique_ptr<hb_blob_t, BlobFree> out(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    // The bytes belong to the output blob, which must stay alive until they are written.
    const char* data = hb_blob_get_data(out.get(), &length);
    if (!data || length == 0) {
        error = name + ": subsetting face " + std::to_string(faceIndex) + " gave an empty font";
        return false;
    }

    // Opened only once the subset is ready, so a failure further up leaves an existing output file
    // as it was.
    std::ofstream file(outFile, std::ios::binary | std::ios::trunc);
    file.write(data, length);
    // Buffered bytes may fail only when flushed, so the flush comes before the one test that
    // covers opening, writing and flushing.
    file.flush();
    if (!file) {
        error = outFile.string() + ": cannot be written";
        return false;
    }
    result.subsetBytes = length;
    return true;
}

}  // namespace packer
