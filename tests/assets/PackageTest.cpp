/*
 * Runs packages through their whole life on small folders written to a temporary directory: made
 * ready, searched by location, loaded from, unloaded and made ready again. A test writes the files
 * first, then creates the package through AssetManager and steps the engine until the initialise
 * operation ends, because that work advances with frames. Built folders carry a manifest and are
 * read in Offline mode; raw folders have none and are read in EditorSimulation mode. A table of
 * damages, each applied after the manifest was written, checks the refusals and their messages.
 * The last tests cover which folders are searched, and in which order.
 */
#include <functional>

#include <gtest/gtest.h>

#include "AssetTestUtil.h"

#include "engine/core/FileResolver.h"

namespace {

using namespace assettest;
using engine::AssetManager;
using engine::OperationStatus;
using engine::PackageOptions;
using engine::PlayMode;
namespace fs = std::filesystem;

// The engine, the temporary folder and the log capture come from AssetTest, and GoogleTest makes a
// new fixture for each test, so files and packages of one test do not reach the next.
class PackageTest : public AssetTest {
protected:
    // A small built package: two templates, a sprite and a few binary bytes of sound.
    fs::path MakeBuilt(const std::string& name = "DefaultPackage") {
        // The last folder bears the package's name because a package without an explicit root is
        // looked for under the packages root by that name.
        const fs::path p = dir.Path() / "built" / name;
        WriteFile(p / "UI" / "UIHome.json", TemplateText("UIHome", "home"));
        WriteFile(p / "Scenes" / "scene_home.json", TemplateText("scene_home", "scene"));
        WriteFile(p / "Sprites" / "UI" / "star.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        // The explicit length 8 keeps the zero byte and what follows it; without it the string
        // would end after "RIFF". Byte 5 is 0x01, which the changed-byte test relies on.
        WriteFile(p / "Sounds" / "click.wav", std::string("RIFF\0\x01\x02\xff", 8));
        // Has to come last: the manifest records the size and hash of the files present at this
        // moment, so whatever a test writes afterwards counts as damage.
        WriteManifest(p, name);
        return p;
    }
    // Returns the operation whether it succeeded or failed, so callers check Status themselves.
    // Stepping stops after 20 frames; an operation still running then comes back unfinished and
    // fails the caller's status check.
    std::shared_ptr<engine::InitializeOperation> Init(const std::shared_ptr<engine::Package>& pkg, PackageOptions o) {
        auto op = pkg->InitializeAsync(o);
        StepUntilDone(op);
        return op;
    }
};

TEST_F(PackageTest, InitialisesOverFramesAndIndexesByLocation) {
    const fs::path root = MakeBuilt();
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    auto op = pkg->InitializeAsync({PlayMode::Offline, root});
    // The call only starts the work. No frame has been stepped yet, so the package must report
    // Initializing and give out invalid handles.
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(pkg->State(), engine::PackageState::Initializing);
    EXPECT_FALSE(pkg->LoadAssetSync("UIHome")->IsValid());  // nothing loads before it is ready
    const int frames = StepUntilDone(op);
    // At least two frames shows that the work is spread out instead of being done in one step.
    EXPECT_GE(frames, 2);
    ASSERT_EQ(op->Status(), OperationStatus::Succeed) << op->Error();
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_TRUE(pkg->IsInitialized());
    EXPECT_EQ(pkg->Version(), "1.0.0");
    EXPECT_EQ(pkg->Root(), root);
    // The list is sorted by path and leaves out manifest.json itself.
    EXPECT_EQ(pkg->Files(), (std::vector<std::string>{"Scenes/scene_home.json", "Sounds/click.wav", "Sprites/UI/star.svg",
                                                        "UI/UIHome.json"}));
    std::string error;
    // One file answers to three spellings: its bare name, its path without extension and its full
    // path. An unknown location gives an empty string and fills the error.
    EXPECT_EQ(pkg->FindFile("UIHome", error), "UI/UIHome.json");
    EXPECT_EQ(pkg->FindFile("UI/UIHome", error), "UI/UIHome.json");
    EXPECT_EQ(pkg->FindFile("UI/UIHome.json", error), "UI/UIHome.json");
    EXPECT_EQ(pkg->FindFile("scene_home", error), "Scenes/scene_home.json");
    EXPECT_EQ(pkg->FindFile("Nope", error), "");
    EXPECT_EQ(error, "DefaultPackage: no asset at location \"Nope\"");
    auto h = pkg->LoadAssetSync("UIHome");
    ASSERT_TRUE(h->IsValid()) << h->Error();
    EXPECT_EQ(h->GetTemplate()->Name(), "UIHome");
}

// A file of the right size is hashed when it is read, not when the package is made ready: a
// changed byte is refused at that read (until the package is made ready again), the rest reads.
TEST_F(PackageTest, OneChangedByteIsRefusedWhenReadAndTheRepairPassesOnceReinitialised) {
    const fs::path root = MakeBuilt();
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    ASSERT_EQ(Init(pkg, {PlayMode::Offline, root})->Status(), OperationStatus::Succeed);
    // Taken before the damage and kept across the next initialisation, to show below that a handle
    // outlives it.
    auto held = pkg->LoadAssetSync("UIHome");

    const fs::path sound = root / "Sounds" / "click.wav";
    const std::string original = ReadFile(sound);
    std::string damaged = original;
    // Turns byte 5 from 0x01 into 0x00. The file stays 8 bytes long, so the size check made at
    // initialisation passes and only the hash can tell.
    damaged[5] = static_cast<char>(damaged[5] ^ 0x01);
    WriteFile(sound, damaged);

    auto reinit = Init(pkg, {PlayMode::Offline, root});
    ASSERT_EQ(reinit->Status(), OperationStatus::Succeed) << reinit->Error();
    EXPECT_EQ(pkg->State(), engine::PackageState::Ready);
    std::string bytes, why;
    EXPECT_FALSE(engine::FileResolver::ReadFile(sound, bytes, why));
    // A refused read leaves the buffer empty, so a caller that ignores the result still gets no
    // damaged content.
    EXPECT_EQ(bytes, "");
    EXPECT_NE(why.find("is damaged"), std::string::npos) << why;
    EXPECT_TRUE(log.Logged("error [assets] DefaultPackage: damaged package: ")) << ::testing::PrintToString(log.Errors());
    EXPECT_TRUE(log.Logged("'Sounds/click.wav' has SHA-256")) << ::testing::PrintToString(log.Errors());
    EXPECT_TRUE(pkg->LoadAssetSync("scene_home")->IsValid());
    // What a handle already holds stays usable.
    EXPECT_NE(held->InstantiateSync(nullptr), nullptr);

    // Put right on disk, it stays refused for this readiness; made ready again, it reads.
    WriteFile(sound, original);
    // The verdict of the first read is remembered, so the file is not hashed again even though its
    // bytes are right now.
    EXPECT_FALSE(engine::FileResolver::ReadFile(sound, bytes, why));
    // Making the package ready again forgets the earlier verdicts, so the next read hashes the
    // repaired file afresh.
    auto repaired = Init(pkg, {PlayMode::Offline, root});
    EXPECT_EQ(repaired->Status(), OperationStatus::Succeed) << repaired->Error();
    EXPECT_TRUE(engine::FileResolver::ReadFile(sound, bytes, why)) << why;
    EXPECT_EQ(bytes, original);
}

TEST_F(PackageTest, WithoutVerificationOnlyTheManifestIsRead) {
    const fs::path root = MakeBuilt();
    // The trailing "!" makes the file one byte longer than its manifest entry, a difference that
    // initialisation notices without hashing.
    WriteFile(root / "Sprites" / "UI" / "star.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>!");
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    // The third option is the verify switch. The same folder passes with it off and fails with it
    // on, and the same package object takes both runs one after the other.
    EXPECT_EQ(Init(pkg, {PlayMode::Offline, root, false})->Status(), OperationStatus::Succeed);
    EXPECT_EQ(Init(pkg, {PlayMode::Offline, root, true})->Status(), OperationStatus::Failed);
}

// One row of the damage table: the label becomes the test's name, the function gets the root of an
// intact built package, and the error is looked for inside the operation's message.
struct DamageCase {
    const char* what;
    std::function<void(const fs::path&)> damage;
    std::string error;  // part of the message
};

// Adds the parameter through WithParamInterface, because TestWithParam would bring in a second
// Test base beside the one PackageTest already has.
class DamagedPackage : public PackageTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPackage, FailsClearlyAndLoadsNothing) {
    const fs::path root = MakeBuilt();
    // Damage is done before the package exists, so the very first initialisation meets it.
    GetParam().damage(root);
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    auto op = Init(pkg, {PlayMode::Offline, root});
    ASSERT_EQ(op->Status(), OperationStatus::Failed);
    // rfind with position 0 matches only at the start, so this checks that the message opens with
    // the package's name.
    EXPECT_EQ(op->Error().rfind("DefaultPackage: ", 0), 0u) << op->Error();
    EXPECT_NE(op->Error().find(GetParam().error), std::string::npos) << op->Error();
    EXPECT_EQ(pkg->Error(), op->Error());
    // A failed initialisation leaves no partial index behind: no files are listed and no location
    // loads.
    EXPECT_TRUE(pkg->Files().empty());
    EXPECT_FALSE(pkg->LoadAssetSync("UIHome")->IsValid());
    EXPECT_FALSE(pkg->LoadSceneAsync("scene_home")->IsDone());  // fails on its first frame, not here
}

// Most rows leave the manifest as MakeBuilt wrote it, so files and manifest disagree. The rows for
// another package and for two templates of one name write it anew, so that sizes and hashes agree
// and the failure can only come from the name check they are meant for.
const DamageCase kDamage[] = {
    {"no manifest", [](const fs::path& r) { fs::remove(r / "manifest.json"); }, "missing or damaged manifest"},
    {"manifest not JSON", [](const fs::path& r) { WriteFile(r / "manifest.json", "{\"package\":"); }, "not valid JSON"},
    {"file missing", [](const fs::path& r) { fs::remove(r / "Sprites" / "UI" / "star.svg"); }, "'Sprites/UI/star.svg' is missing"},
    {"file grown", [](const fs::path& r) { WriteFile(r / "UI" / "UIHome.json", TemplateText("UIHome", "home") + " "); },
     "'UI/UIHome.json' has size"},
    {"half built", [](const fs::path& r) { WriteFile(r / ".packing", ""); }, "is being built or was left half-built"},
    // Links and kinds: the same bytes reached through a link out of the folder are not the package's.
    {"file linked outside",
     [](const fs::path& r) {
         // The copy has the same bytes, so size and hash would both match; only where the link
         // leads can give it away.
         fs::copy_file(r / "Sprites" / "UI" / "star.svg", r.parent_path() / "star-outside.svg");
         fs::remove(r / "Sprites" / "UI" / "star.svg");
         fs::create_symlink(r.parent_path() / "star-outside.svg", r / "Sprites" / "UI" / "star.svg");
     },
     "'Sprites/UI/star.svg' leaves the package folder"},
    {"folder linked outside",
     [](const fs::path& r) {
         // Here star.svg is itself an ordinary file and the link is its parent folder, so looking
         // at the last path element alone would not find it.
         fs::rename(r / "Sprites" / "UI", r.parent_path() / "ui-outside");
         fs::create_directory_symlink(r.parent_path() / "ui-outside", r / "Sprites" / "UI");
     },
     "'Sprites/UI/star.svg' leaves the package folder"},
    {"dangling link",
     [](const fs::path& r) {
         // The link's target is never created. It lies inside the package, so the message must say
         // missing and not that the file leaves the folder.
         fs::remove(r / "Sprites" / "UI" / "star.svg");
         fs::create_symlink(r / "Sprites" / "UI" / "gone.svg", r / "Sprites" / "UI" / "star.svg");
     },
     "'Sprites/UI/star.svg' is missing"},
    {"file is a folder",
     [](const fs::path& r) {
         // Something with the listed name still exists, so a test for existence alone would pass;
         // the kind of entry has to be checked too.
         fs::remove(r / "Sprites" / "UI" / "star.svg");
         fs::create_directory(r / "Sprites" / "UI" / "star.svg");
     },
     "'Sprites/UI/star.svg' is not a regular file"},
    {"folder is a file",
     [](const fs::path& r) {
         // The folder must go first, since a file cannot be written over it. The listed path then
         // runs through a regular file and has to be reported as missing, not as some file system
         // error.
         fs::remove_all(r / "Sprites" / "UI");
         WriteFile(r / "Sprites" / "UI", "x");
     },
     "'Sprites/UI/star.svg' is missing"},
    {"other package", [](const fs::path& r) { WriteManifest(r, "OtherPackage"); }, "is for package \"OtherPackage\""},
    {"folder missing", [](const fs::path& r) { fs::remove_all(r); }, "not found"},
    {"two templates of one name",
     [](const fs::path& r) {
         // Unlike pictures, two templates may not share a bare name: the package refuses to become
         // ready at all. The manifest is rewritten so that the second file is listed and indexed.
         WriteFile(r / "Scenes" / "UIHome.json", TemplateText("UIHome", "dup"));
         WriteManifest(r, "DefaultPackage");
     },
     "location \"UIHome\" names more than one file: \"Scenes/UIHome.json\", \"UI/UIHome.json\""},
};

// GoogleTest accepts only letters, digits and underscores in these names, so "manifest not JSON"
// becomes "manifest_not_JSON". Labels must still differ after the replacement, as duplicate names
// are rejected.
INSTANTIATE_TEST_SUITE_P(Table, DamagedPackage, ::testing::ValuesIn(kDamage), [](const auto& info) {
    std::string name = info.param.what;
    // The cast below matters because isalnum is undefined for a negative char.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// A link that stays inside the package folder is followed: the file it reaches is checked.
TEST_F(PackageTest, ALinkInsideThePackageIsFollowed) {
    // The manifest keeps listing Sprites/UI/star.svg, now a link. Shared/star.svg is not listed,
    // and an extra file of that sort does not stop initialisation.
    const fs::path root = MakeBuilt();
    fs::create_directories(root / "Shared");
    fs::rename(root / "Sprites" / "UI" / "star.svg", root / "Shared" / "star.svg");
    // A relative target is resolved from the link's own folder: two steps up from Sprites/UI is
    // the package root, then down into Shared.
    fs::create_symlink(fs::path("..") / ".." / "Shared" / "star.svg", root / "Sprites" / "UI" / "star.svg");
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    auto op = Init(pkg, {PlayMode::Offline, root});
    EXPECT_EQ(op->Status(), OperationStatus::Succeed) << op->Error();
    // Grown behind the link: refused as the file itself would be.
    WriteFile(root / "Shared" / "star.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/> ");
    // Creating a package under a known name gives back the existing one, so this makes the same
    // package ready a second time.
    auto again = AssetManager::CreatePackage("DefaultPackage");
    auto op2 = Init(again, {PlayMode::Offline, root});
    EXPECT_EQ(op2->Status(), OperationStatus::Failed);
    EXPECT_NE(op2->Error().find("'Sprites/UI/star.svg' has size"), std::string::npos) << op2->Error();
}

TEST_F(PackageTest, RawContentIsListedWithoutHiddenEntries) {
    const fs::path root = dir.Path() / "content" / "DefaultPackage";
    WriteFile(root / "UI" / "UIHome.json", TemplateText("UIHome", "home"));
    WriteFile(root / "Sprites" / "Pass1" / "bg.svg", "<svg/>");
    WriteFile(root / "Sprites" / "Pass2" / "bg.svg", "<svg/>");
    // Neither a dot folder nor a dot file may be indexed; otherwise the location "Stale" would be
    // found below.
    WriteFile(root / ".cache" / "Stale.json", TemplateText("Stale", "stale"));
    WriteFile(root / ".DS_Store", "x");
    AssetManager::SetContentRoot(dir.Path() / "content");
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    // With no root given, the package takes the folder of its own name under the content root set
    // above.
    auto op = Init(pkg, {});  // editor simulation, default root
    ASSERT_EQ(op->Status(), OperationStatus::Succeed) << op->Error();
    EXPECT_EQ(pkg->Root(), root);
    // Raw content has no manifest to take a version from, so it stays empty.
    EXPECT_EQ(pkg->Version(), "");
    EXPECT_EQ(pkg->Files(), (std::vector<std::string>{"Sprites/Pass1/bg.svg", "Sprites/Pass2/bg.svg", "UI/UIHome.json"}));
    // Same-named pictures in two folders are fine; only their bare name is ambiguous.
    std::string error;
    EXPECT_EQ(pkg->FindFile("bg", error), "");
    EXPECT_EQ(error, "DefaultPackage: location \"bg\" is ambiguous (\"Sprites/Pass1/bg.svg\", \"Sprites/Pass2/bg.svg\"); use its path");
    EXPECT_EQ(pkg->FindFile("Sprites/Pass2/bg", error), "Sprites/Pass2/bg.svg");
    EXPECT_FALSE(pkg->HasLocation("Stale"));
    // The location is found, but the file is no template, so the handle fails with its own message
    // and not with "no asset at location".
    auto notTemplate = pkg->LoadAssetSync("Sprites/Pass1/bg");
    EXPECT_EQ(notTemplate->Error(), "DefaultPackage: \"Sprites/Pass1/bg.svg\" is not a template");
}

TEST_F(PackageTest, BrokenTemplateGivesAFailedHandleNamingTheFile) {
    const fs::path root = dir.Path() / "raw";
    // The type name is misspelt on purpose, so that no registered component matches it.
    WriteFile(root / "UI" / "Broken.json", R"({"format": "brainpass-template/1", "root": {"name": "B", "components": [{"type": "Imgae"}]}})");
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    // Initialisation succeeds all the same: templates are parsed when loaded, so the mistake shows
    // only at the load.
    ASSERT_EQ(Init(pkg, {PlayMode::EditorSimulation, root})->Status(), OperationStatus::Succeed);
    auto h = pkg->LoadAssetSync("Broken");
    EXPECT_EQ(h->Status(), OperationStatus::Failed);
    EXPECT_EQ(h->Error(), "UI/Broken.json: root/components[0]: unknown component type \"Imgae\"");
    EXPECT_EQ(h->InstantiateSync(nullptr), nullptr);
    // The failure leaves no trace: no half-built node in the scene and no entry counted as loaded.
    EXPECT_EQ(engine.SceneRoot()->ChildCount(), 0u);
    EXPECT_EQ(pkg->LoadedCount(), 0u);
}

TEST_F(PackageTest, HandlesKeepTemplatesUntilReleased) {
    const fs::path root = dir.Path() / "raw";
    const fs::path file = root / "UI" / "UIHome.json";
    WriteFile(file, TemplateText("UIHome", "v1"));
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    ASSERT_EQ(Init(pkg, {PlayMode::EditorSimulation, root})->Status(), OperationStatus::Succeed);

    auto a = pkg->LoadAssetSync("UIHome");
    // A different spelling of the same location must lead to the same loaded template, not to a
    // second copy.
    auto b = pkg->LoadAssetSync("UI/UIHome.json");
    ASSERT_TRUE(a->IsValid());
    EXPECT_EQ(a->GetTemplate(), b->GetTemplate());  // one load, shared
    EXPECT_EQ(pkg->LoadedCount(), 1u);

    // Changes the file while its template is in memory. From here on the id tells where a load
    // came from: "v1" is the held copy, "v2" a fresh read from disk.
    WriteFile(file, TemplateText("UIHome", "v2"));
    ASSERT_TRUE(pkg->UnloadUnusedAssetsAsync()->WaitForCompletion());
    EXPECT_EQ(pkg->LoadedCount(), 1u);
    a->Release();
    a->Release();  // twice is harmless and does not give back b's share
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(a->GetTemplate(), nullptr);
    EXPECT_EQ(a->InstantiateSync(nullptr), nullptr);
    EXPECT_TRUE(log.Logged("cannot instantiate \"UIHome\": the handle was released"));
    ASSERT_TRUE(pkg->UnloadUnusedAssetsAsync()->WaitForCompletion());
    EXPECT_EQ(pkg->LoadedCount(), 1u);  // b still holds it
    {
        // Handle c joins while b still holds the template, so it must get the old "v1" copy
        // although the file already says "v2".
        auto c = pkg->LoadAssetSync("UIHome");
        EXPECT_EQ(c->GetTemplate(), b->GetTemplate());
        EXPECT_EQ(c->GetTemplate()->Root().components[0].settings["id"], "v1");
    }  // a handle that goes away gives its share back
    // The last share: a was released and c went out of scope, so the next unload may drop the
    // template.
    b->Release();
    // Unloading is also an operation over frames, not finished on return. Earlier the test used
    // WaitForCompletion; here it steps one frame itself.
    auto unload = pkg->UnloadUnusedAssetsAsync();
    EXPECT_FALSE(unload->IsDone());
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(unload->Status(), OperationStatus::Succeed);
    EXPECT_EQ(pkg->LoadedCount(), 0u);

    auto d = pkg->LoadAssetSync("UIHome");
    EXPECT_EQ(d->GetTemplate()->Root().components[0].settings["id"], "v2");
}

TEST_F(PackageTest, DefaultPackageServesLoadsByLocation) {
    const fs::path root = MakeBuilt();
    // With no default package set, a load gives an invalid handle and a log line that hints at the
    // forgotten call.
    EXPECT_FALSE(AssetManager::LoadAssetSync("UIHome")->IsValid());
    EXPECT_TRUE(log.Logged("Did you call AssetManager::SetDefaultPackage()?"));
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    // CreatePackage returns the existing package for a known name, while GetPackage gives null for
    // an unknown one and creates nothing.
    EXPECT_EQ(AssetManager::CreatePackage("DefaultPackage"), pkg);
    EXPECT_EQ(AssetManager::GetPackage("DefaultPackage"), pkg);
    EXPECT_EQ(AssetManager::GetPackage("Missing"), nullptr);
    ASSERT_EQ(Init(pkg, {PlayMode::Offline, root})->Status(), OperationStatus::Succeed);
    AssetManager::SetDefaultPackage(pkg);
    auto h = AssetManager::LoadAssetSync("UIHome");
    ASSERT_TRUE(h->IsValid()) << h->Error();
    engine::Node* canvas = engine.CreateSceneNode("Canvas");
    engine::Node* home = h->InstantiateSync(canvas);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->Parent(), canvas);
    EXPECT_EQ(home->Name(), "UIHome");
}

TEST_F(PackageTest, BuiltPackagesDefaultToTheProgramFolder) {
    MakeBuilt();
    AssetManager::SetPackagesRoot(dir.Path() / "built");
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    // Only the mode is set. The empty root makes an Offline package look under the packages root,
    // where EditorSimulation would use the content root.
    PackageOptions offline;
    offline.mode = PlayMode::Offline;
    EXPECT_EQ(Init(pkg, offline)->Status(), OperationStatus::Succeed);
    EXPECT_EQ(pkg->Root(), dir.Path() / "built" / "DefaultPackage");
}

TEST_F(PackageTest, BuiltinTemplatesComeFromTheirOwnFolder) {
    WriteFile(dir.Path() / "b1" / "UI" / "PatchWindow.json", TemplateText("PatchWindow", "patch1"));
    WriteFile(dir.Path() / "b2" / "UI" / "PatchWindow.json", TemplateText("PatchWindow", "patch2"));
    AssetManager::SetBuiltinRoot(dir.Path() / "b1");
    auto h = AssetManager::LoadBuiltinTemplate("PatchWindow");
    ASSERT_TRUE(h->IsValid()) << h->Error();
    // A null parent puts the new node directly below the scene root.
    engine::Node* window = h->InstantiateSync(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Parent(), engine.SceneRoot());
    EXPECT_EQ(window->GetComponent<Probe>()->id, "patch1");
    EXPECT_FALSE(AssetManager::LoadAssetSync("PatchWindow")->IsValid());  // not a package asset

    // Changing the root must also drop what was loaded from the old one. Handle h is still alive
    // with "patch1", yet the next load has to read "patch2".
    AssetManager::SetBuiltinRoot(dir.Path() / "b2");
    auto h2 = AssetManager::LoadBuiltinTemplate("PatchWindow");
    ASSERT_TRUE(h2->IsValid()) << h2->Error();
    EXPECT_EQ(h2->GetTemplate()->Root().components[0].settings["id"], "patch2");
}

TEST_F(PackageTest, SearchRootsPutTheBuiltinFirstThenTheDefaultPackage) {
    const fs::path builtin = dir.Path() / "Builtin";
    fs::create_directories(builtin);
    AssetManager::SetBuiltinRoot(builtin);
    const fs::path other = dir.Path() / "other";
    WriteFile(other / "Sprites" / "x.svg", "<svg/>");
    const fs::path main = MakeBuilt();
    auto first = AssetManager::CreatePackage("Other");
    auto pkg = AssetManager::CreatePackage("DefaultPackage");
    ASSERT_EQ(Init(first, {PlayMode::EditorSimulation, other})->Status(), OperationStatus::Succeed);
    // DefaultPackage has been created but is not ready, so its folder is not searched yet.
    EXPECT_EQ(AssetManager::SearchRoots(), (std::vector<fs::path>{builtin, other}));
    ASSERT_EQ(Init(pkg, {PlayMode::Offline, main})->Status(), OperationStatus::Succeed);
    EXPECT_EQ(AssetManager::SearchRoots(), (std::vector<fs::path>{builtin, other, main}));
    AssetManager::SetDefaultPackage(pkg);
    // Being the default moves a package ahead of the others, though still behind the built-in
    // folder, which can therefore override any file of the same path.
    EXPECT_EQ(AssetManager::SearchRoots(), (std::vector<fs::path>{builtin, main, other}));
    EXPECT_EQ(engine::FileResolver::SearchRoots(), AssetManager::SearchRoots());
    auto star = engine::FileResolver::Resolve("Sprites/UI/star.svg");
    ASSERT_TRUE(star.has_value());
    EXPECT_EQ(*star, main / "Sprites" / "UI" / "star.svg");
}

// Needs neither engine nor initialised asset manager, hence a plain TEST with its own temporary
// folder.
TEST(AssetRoots, DefaultsComeFromTheNearestContentFolderAboveTheProgram) {
    TempDir dir;
    const fs::path tree = dir.Path() / "source";
    fs::create_directories(tree / "content" / "Builtin");
    fs::create_directories(tree / "build" / "debug" / "tests");
    fs::create_directories(dir.Path() / "elsewhere" / "bin");
    // The search climbs from tests through debug and build to source, the first folder holding
    // content with Builtin in it. The next line shows that the starting folder itself counts too.
    EXPECT_EQ(AssetManager::FindContentAbove(tree / "build" / "debug" / "tests"), tree / "content");
    EXPECT_EQ(AssetManager::FindContentAbove(tree), tree / "content");
    // A program installed away from any source tree finds none.
    EXPECT_EQ(AssetManager::FindContentAbove(dir.Path() / "elsewhere" / "bin"), fs::path());
    // A content folder without Builtin is not the game's.
    fs::create_directories(dir.Path() / "elsewhere" / "content");
    EXPECT_EQ(AssetManager::FindContentAbove(dir.Path() / "elsewhere" / "bin"), fs::path());
}

}  // namespace
