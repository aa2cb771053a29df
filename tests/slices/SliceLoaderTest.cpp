// The loader worker: publication and versions, reloads, path changes, failures, stop and restart.
//
// Waits are on the loader's own condition with a generous bound that a passing run never reaches.
#include "slices/SliceLoader.h"

#include "TestFiles.h"
#include "tests/common/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;
using fx::SliceLoader;
using fx::SliceSet;
using fx::SliceSetHandle;
using fxtest::TempTree;

constexpr std::chrono::milliseconds kBound = 5s; // never reached when things work
constexpr std::chrono::milliseconds kNoPolling = std::chrono::hours(1);

// A preset with one screen holding the named rectangle slices.
std::string preset(std::initializer_list<const char*> names, const std::string& extraScreens = "") {
    std::string text =
        "<XmlState><ScreenSetup><CurrentCompositionTextureSize width=\"1920\" height=\"1080\"/><screens>"
        "<Screen><layers>";
    for (const char* name : names) {
        text += std::string("<Slice><Params><Param name=\"Name\" value=\"") + name +
                "\"/></Params><InputRect><v x=\"0\" y=\"0\"/><v x=\"10\" y=\"0\"/><v x=\"10\" y=\"10\"/>"
                "<v x=\"0\" y=\"10\"/></InputRect></Slice>";
    }
    return text + "</layers></Screen>" + extraScreens + "</screens></ScreenSetup></XmlState>";
}

using fxtest::Gate;

class LoaderTest : public testing::Test {
protected:
    void make(std::chrono::milliseconds poll = kNoPolling, std::chrono::milliseconds stopTimeout = 3s) {
        SliceLoader::Options options;
        options.workerStarting = [this] {
            if (startGate)
                startGate->pass();
        };
        options.documentsFolder = [this] { return tree.root(); };
        options.readFile = [this](const std::string& path, std::string& out, size_t cap) {
            const int inFlight = ++readsInFlight;
            int seen = maxReadsInFlight.load();
            while (inFlight > seen && !maxReadsInFlight.compare_exchange_weak(seen, inFlight)) {
            }
            ++reads;
            if (throwOnNextRead.exchange(false)) {
                --readsInFlight;
                throw std::bad_alloc();
            }
            if (gate && path.find("slow") != std::string::npos)
                gate->pass();
            const bool ok = platform::readWholeFile(path, out, cap);
            --readsInFlight;
            return ok;
        };
        options.pollInterval = poll;
        options.stopTimeout = stopTimeout;
        options.keepCodeMapped = [this] { ++codeKept; };
        loader = std::make_unique<SliceLoader>(options);
    }

    // Starts with the given typed path and waits until the first pass is done.
    void startWith(const std::string& path) {
        loader->setPresetPath(path);
        loader->startWorker();
        ASSERT_TRUE(loader->waitUntilSettled(kBound));
    }

    void reloadAndSettle() {
        loader->requestReload();
        ASSERT_TRUE(loader->waitUntilSettled(kBound));
    }

    // Waits until a whole pass has run after this call (the one in flight may have started earlier).
    void waitForAFullPass() { ASSERT_TRUE(loader->waitForPasses(loader->passCount() + 2, kBound)); }

    int32_t version() { return loader->currentSet()->version; }

    TempTree tree;
    std::atomic<int> reads{0};
    std::atomic<int> readsInFlight{0};
    std::atomic<int> maxReadsInFlight{0};
    std::atomic<bool> throwOnNextRead{false};
    std::atomic<int> codeKept{0};        // calls of keepCodeMapped
    std::unique_ptr<Gate> gate;          // holds reads of files named "slow"
    std::unique_ptr<Gate> startGate;     // holds every new worker before it does anything
    std::unique_ptr<SliceLoader> loader; // last: destroyed (and its workers joined) first
};

TEST_F(LoaderTest, EmptySetWithVersionZeroBeforeTheFirstPass) {
    make();
    const SliceSetHandle set = loader->currentSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->version, 0);
    EXPECT_TRUE(set->slices.empty());
    EXPECT_FALSE(loader->isStarted());
    EXPECT_FALSE(loader->isRunning());
}

TEST_F(LoaderTest, NoFileFromTheStartKeepsVersionZero) {
    make();
    startWith("");
    EXPECT_TRUE(loader->isRunning());
    EXPECT_EQ(version(), 0);
    EXPECT_EQ(reads, 0);
}

TEST_F(LoaderTest, FirstPublicationCarriesVersionTwo) {
    make();
    const std::string path = tree.write("show.xml", preset({"A", "B"}), 1700000000);
    startWith(path);
    const SliceSetHandle set = loader->currentSet();
    EXPECT_EQ(set->version, 2);
    EXPECT_EQ(set->sourcePath, path);
    ASSERT_EQ(set->slices.size(), 2u);
    EXPECT_EQ(set->slices[1].name, "B");
    EXPECT_EQ(set->compWidth, 1920.0f);
}

TEST_F(LoaderTest, DiscoveryFindsThePreferencesFile) {
    make();
    const std::string prefs =
        tree.write("Resolume Arena/Preferences/AdvancedOutput.xml", preset({"FromPrefs"}), 1700000000);
    startWith("");
    EXPECT_EQ(loader->currentSet()->sourcePath, prefs);
    EXPECT_EQ(loader->currentSet()->slices.at(0).name, "FromPrefs");
}

TEST_F(LoaderTest, UnchangedFileIsNotReadAgain) {
    make(1ms);
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    startWith(path);
    ASSERT_TRUE(loader->waitForPasses(loader->passCount() + 5, kBound));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(version(), 2);
}

TEST_F(LoaderTest, ReloadRereadsButSameContentKeepsTheVersion) {
    make();
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    startWith(path);
    reloadAndSettle();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(version(), 2);
}

TEST_F(LoaderTest, SavedChangeIsPublishedByThePoll) {
    make(1ms);
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    startWith(path);
    tree.write("show.xml", preset({"A", "New"}), 1700000100);
    ASSERT_TRUE(loader->waitForSet([](const SliceSet& s) { return s.slices.size() == 2; }, kBound));
    EXPECT_EQ(version(), 3);
}

// Another preset name recorded or an empty screen added changes no slice: the file is read, nothing
// published.
TEST_F(LoaderTest, ChangeOutsideTheSlicesPublishesNothing) {
    make(1ms);
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    startWith(path);
    const int readsBefore = reads;
    tree.write("show.xml", preset({"A"}, "<Screen><layers/></Screen>"), 1700000100);
    waitForAFullPass();
    const int readsAfter = reads;
    EXPECT_GT(readsAfter, readsBefore) << "the new stamp makes the worker read the file";
    EXPECT_EQ(version(), 2);
    waitForAFullPass();
    EXPECT_EQ(reads, readsAfter) << "and then not again";
    EXPECT_EQ(loader->currentSet()->screenCount, 1) << "the published set stays the one first read";
}

TEST_F(LoaderTest, NewPathIsReadAtOnceAndClearingReturnsToDiscovery) {
    make();
    const std::string prefs =
        tree.write("Resolume Arena/Preferences/AdvancedOutput.xml", preset({"P"}), 1700000000);
    const std::string typed = tree.write("typed.xml", preset({"T"}), 1700000000);
    startWith("");
    EXPECT_EQ(loader->currentSet()->sourcePath, prefs);
    loader->setPresetPath(typed);
    ASSERT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_EQ(loader->currentSet()->sourcePath, typed);
    EXPECT_EQ(version(), 3);
    loader->setPresetPath("");
    ASSERT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_EQ(loader->currentSet()->sourcePath, prefs);
    EXPECT_EQ(version(), 4);
}

TEST_F(LoaderTest, UnchangedPathTextDoesNotWakeTheWorker) {
    make();
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    startWith(path);
    const uint64_t passes = loader->passCount();
    loader->setPresetPath(path);
    ASSERT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_EQ(loader->passCount(), passes);
}

TEST_F(LoaderTest, DeletedFileGivesTheEmptySetAndRestoringBringsItBack) {
    make(1ms);
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    startWith(path);
    tree.remove("show.xml");
    ASSERT_TRUE(loader->waitForSet([](const SliceSet& s) { return s.slices.empty(); }, kBound));
    EXPECT_EQ(version(), 3);
    EXPECT_EQ(loader->currentSet()->sourcePath, "");
    tree.write("show.xml", preset({"A"}), 1700000000);
    ASSERT_TRUE(loader->waitForSet([](const SliceSet& s) { return !s.slices.empty(); }, kBound));
    EXPECT_EQ(version(), 4);
}

TEST_F(LoaderTest, RejectedFileKeepsTheLastGoodSetAndIsRetried) {
    make(1ms);
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    startWith(path);
    tree.write("show.xml", "<XmlState>half-written, no setup element</XmlState>", 1700000100);
    const int readsBefore = reads;
    waitForAFullPass();
    waitForAFullPass();
    EXPECT_GE(reads, readsBefore + 2) << "every pass reads the rejected file again";
    EXPECT_EQ(version(), 2);
    EXPECT_EQ(loader->currentSet()->slices.at(0).name, "A");
    tree.write("show.xml", preset({"Fixed"}), 1700000200);
    ASSERT_TRUE(loader->waitForSet([](const SliceSet& s) { return s.version == 3; }, kBound));
    EXPECT_EQ(loader->currentSet()->slices.at(0).name, "Fixed");
}

TEST_F(LoaderTest, FailedPassIsSwallowedAndTheNextOneWorks) {
    make();
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    throwOnNextRead = true;
    startWith(path);
    EXPECT_TRUE(loader->isRunning());
    EXPECT_EQ(version(), 0);
    reloadAndSettle();
    EXPECT_EQ(version(), 2);
}

TEST_F(LoaderTest, HeldSetOutlivesItsReplacement) {
    make();
    const std::string path = tree.write("show.xml", preset({"Old"}), 1700000000);
    startWith(path);
    const SliceSetHandle held = loader->currentSet();
    tree.write("show.xml", preset({"New", "Newer"}), 1700000100);
    reloadAndSettle();
    EXPECT_EQ(version(), 3);
    EXPECT_EQ(held->version, 2);
    ASSERT_EQ(held->slices.size(), 1u);
    EXPECT_EQ(held->slices[0].name, "Old");
    EXPECT_EQ(held.use_count(), 1) << "the loader let go of the old set";
}

TEST_F(LoaderTest, TwoInstancesWithDifferentPathsSeeTheLastRead) {
    make();
    const std::string a = tree.write("a.xml", preset({"A"}), 1700000000);
    const std::string b = tree.write("b.xml", preset({"B"}), 1700000000);
    loader->startWorker();
    for (int frame = 0; frame < 3; ++frame) {
        loader->setPresetPath(a); // first instance's frame
        loader->setPresetPath(b); // second instance's frame
        ASSERT_TRUE(loader->waitUntilSettled(kBound));
        EXPECT_EQ(loader->currentSet()->sourcePath, b);
    }
}

TEST_F(LoaderTest, StopBeforeStartReturnsAtOnce) {
    make();
    loader->stopWorker();
    EXPECT_FALSE(loader->isStarted());
    EXPECT_EQ(loader->passCount(), 0u);
}

TEST_F(LoaderTest, StopJoinsAndRestartKeepsTheState) {
    make();
    const std::string path = tree.write("show.xml", preset({"A"}), 1700000000);
    startWith(path);
    loader->stopWorker();
    EXPECT_FALSE(loader->isStarted());
    EXPECT_FALSE(loader->isRunning());
    EXPECT_EQ(version(), 2) << "the current set survives a stop";

    tree.write("show.xml", preset({"A", "B"}), 1700000100);
    loader->startWorker();
    EXPECT_TRUE(loader->isStarted());
    ASSERT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_EQ(version(), 3) << "the generation counter survives too";
    EXPECT_EQ(reads, 2);
    loader->startWorker(); // already started: nothing
    loader->stopWorker();
    loader->stopWorker();
    EXPECT_FALSE(loader->isRunning());
    EXPECT_EQ(codeKept, 0) << "stops that join their worker keep no code mapped";
}

// A stop that gave up on a worker inside a long read, then a quick restart: the old worker finishes its pass
// before the new one starts any, and only one worker goes on polling.
TEST_F(LoaderTest, RestartAfterAGivenUpStopNeverRunsTwoPasses) {
    gate = std::make_unique<Gate>();
    make(kNoPolling, 20ms);
    const std::string slow = tree.write("slow.xml", preset({"Slow"}), 1700000000);
    loader->setPresetPath(slow);
    loader->startWorker();
    ASSERT_TRUE(gate->waitForArrivals(1, kBound));

    loader->stopWorker(); // gives up after 20 ms: the worker is still reading
    EXPECT_FALSE(loader->isStarted());
    loader->startWorker();
    loader->requestReload();
    // The new worker must not read while the old one is inside its pass.
    EXPECT_FALSE(gate->waitForArrivals(2, 100ms));
    EXPECT_EQ(readsInFlight, 1);

    gate->open();
    ASSERT_TRUE(gate->waitForArrivals(2, kBound))
        << "the new worker's forced pass reads after the old one ended";
    ASSERT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_EQ(maxReadsInFlight, 1);
    EXPECT_TRUE(loader->isRunning()) << "the old worker's exit must not mark the new one stopped";
    EXPECT_EQ(loader->currentSet()->slices.at(0).name, "Slow");

    // Only one worker is left: a reload is served by exactly one pass.
    const uint64_t passes = loader->passCount();
    reloadAndSettle();
    EXPECT_EQ(loader->passCount(), passes + 1);
}

// A stop that gives up on a worker before it ever ran, then a restart: the late worker finds itself among
// the workers to wait for, leaves without a pass, and the new one takes over.
TEST_F(LoaderTest, StopThatGivesUpBeforeTheWorkerRan) {
    startGate = std::make_unique<Gate>();
    make(kNoPolling, 10ms);
    loader->setPresetPath(tree.write("show.xml", preset({"A"}), 1700000000));
    loader->startWorker();
    ASSERT_TRUE(startGate->waitForArrivals(1, kBound));
    loader->stopWorker(); // the worker has not even looked at its predecessors yet
    EXPECT_FALSE(loader->isStarted());
    startGate->open();
    ASSERT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_FALSE(loader->isRunning());
    EXPECT_EQ(loader->passCount(), 0u) << "a stopped worker starts no pass";

    loader->startWorker();
    ASSERT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_TRUE(loader->isRunning());
    EXPECT_EQ(version(), 2);
}

// Shutting down waits for a worker that a stop gave up on, so nothing of the loader's runs afterwards.
TEST_F(LoaderTest, ShutdownWaitsForAGivenUpWorker) {
    gate = std::make_unique<Gate>();
    make(kNoPolling, 10ms);
    loader->setPresetPath(tree.write("slow.xml", preset({"Slow"}), 1700000000));
    loader->startWorker();
    ASSERT_TRUE(gate->waitForArrivals(1, kBound));
    loader->stopWorker();
    EXPECT_TRUE(loader->isRunning()) << "still inside its pass";
    std::thread opener([this] { gate->open(); });
    loader->shutdown();
    opener.join();
    EXPECT_FALSE(loader->isRunning());
    EXPECT_EQ(readsInFlight, 0);
}

// A typed path that names no plain file is never handed to the read service: the last good set stays, and
// every pass looks at the path again, so a file saved there later is read.
TEST_F(LoaderTest, TypedPathThatIsNoPlainFileIsNeverRead) {
    struct Case {
        const char* entry; // made in the tree, typed into "Preset File"
        std::function<void(const std::string&)> make;
        std::function<void(const std::string&)> remove;
    };
    std::vector<Case> cases = {
        {"typed-folder.xml", [this](const std::string& p) { tree.folder(p); },
         [](const std::string& path) {
#ifdef _WIN32
             RemoveDirectoryW(platform::utf8ToWide(path).c_str());
#else
             ::rmdir(path.c_str());
#endif
         }},
    };
#ifndef _WIN32
    cases.push_back({"typed-pipe.xml", [this](const std::string& p) { ::mkfifo(tree.path(p).c_str(), 0600); },
                     [](const std::string& path) { ::unlink(path.c_str()); }});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        make(1ms);
        const std::string entry = c.entry;
        startWith(tree.write("show.xml", preset({"Good"}), 1700000000));
        ASSERT_EQ(version(), 2);
        c.make(entry);
        const int readsBefore = reads;
        loader->setPresetPath(tree.path(entry));
        ASSERT_TRUE(loader->waitUntilSettled(kBound));
        waitForAFullPass();
        EXPECT_EQ(reads, readsBefore) << "nothing was read";
        EXPECT_EQ(version(), 2);
        EXPECT_EQ(loader->currentSet()->slices.at(0).name, "Good") << "the last good set stays";

        // A pass between the two steps may see nothing there and publish the empty set first.
        c.remove(tree.path(entry));
        tree.write(entry, preset({"Saved"}), 1700000100);
        ASSERT_TRUE(loader->waitForSet(
            [](const SliceSet& s) { return !s.slices.empty() && s.slices[0].name == "Saved"; }, kBound));
        loader.reset();
        tree.remove("show.xml");
        tree.remove(entry);
    }
}

// A stop that gives up on a worker hung in a read keeps the library's code mapped for it, once. A worker
// started after it waits for the hung one, but a stop still ends that one without waiting for the hung one.
// The slow file loads once its read comes back.
TEST_F(LoaderTest, StopThatGivesUpKeepsTheCodeMappedAndTheSlowFileStillLoads) {
    gate = std::make_unique<Gate>();
    make(kNoPolling, 20ms);
    loader->setPresetPath(tree.write("slow.xml", preset({"Slow"}), 1700000000));
    loader->startWorker();
    ASSERT_TRUE(gate->waitForArrivals(1, kBound));
    loader->stopWorker();
    EXPECT_TRUE(loader->isRunning()) << "still inside its read";
    EXPECT_EQ(codeKept, 1);

    loader->startWorker();
    loader->stopWorker();
    EXPECT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_FALSE(loader->isRunning()) << "the waiting worker ended while the hung one still hangs";
    EXPECT_EQ(codeKept, 1) << "kept once";

    gate->open();
    ASSERT_TRUE(loader->waitForSet(
        [](const SliceSet& s) { return !s.slices.empty() && s.slices[0].name == "Slow"; }, kBound));
    EXPECT_EQ(reads, 1) << "the stopped worker read nothing";
}

// A frame that finds a pass running past the stop's bound keeps the code mapped while the host still holds
// the library, so that even an unload without the teardown call leaves the worker its code.
TEST_F(LoaderTest, FrameDuringAPassPastTheBoundKeepsTheCodeMapped) {
    gate = std::make_unique<Gate>();
    make(kNoPolling, 20ms);
    loader->setPresetPath(tree.write("slow.xml", preset({"Slow"}), 1700000000));
    loader->startWorker();
    ASSERT_TRUE(gate->waitForArrivals(1, kBound));
    std::this_thread::sleep_for(40ms);
    loader->startWorker(); // what every frame does
    EXPECT_EQ(codeKept, 1);
    loader->startWorker();
    EXPECT_EQ(codeKept, 1) << "kept once";
    gate->open();
    ASSERT_TRUE(loader->waitUntilSettled(kBound));
    EXPECT_EQ(version(), 2);
}

#ifndef _WIN32
// The process-wide loader, searching a Documents folder made for the test (through HOME; on Windows the
// shell's Documents folder, see tests/windows).
TEST(ProcessLoader, OneLoaderThatStartsAndShutsDown) {
    TempTree tree;
    ::setenv("HOME", tree.root().c_str(), 1);
    tree.write("Documents/Resolume Arena/Preferences/AdvancedOutput.xml", preset({"Home"}), 1700000000);
    SliceLoader& loader = SliceLoader::instance();
    EXPECT_EQ(&loader, &SliceLoader::instance());
    loader.startWorker();
    ASSERT_TRUE(loader.waitUntilSettled(kBound));
    EXPECT_EQ(loader.currentSet()->slices.at(0).name, "Home");
    loader.stopWorker();
    EXPECT_FALSE(loader.isRunning());
}

#endif

} // namespace
