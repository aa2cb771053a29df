// Pipe and device paths through the real Win32 file services: never opened, never read, so a named pipe whose
// server never answers cannot hold a pass.
#include "platform/Files.h"

#include "SilentPipe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace platform;

TEST(Win32Devices, PipesAndDevicesAreNeverOpened) {
    fxtest::SilentPipe pipe;
    ASSERT_TRUE(pipe.listening()) << "could not make the pipe";
    const std::string spellings[] = {
        pipe.name(),
        "//./pipe/" + pipe.leaf(),
        "\\\\?\\GLOBALROOT\\Device\\NamedPipe\\" + pipe.leaf(),
        "\\\\localhost\\pipe\\" + pipe.leaf(),
        "NUL",
        "CON",
        "CONIN$",
        "C:\\nul.xml",
        "COM1",
    };
    for (const std::string& path : spellings) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fileStatus(path).kind, FileKind::Other);
        EXPECT_NE(fileStamp(path), 0);
        // On a thread of its own, so a read that hangs fails the test rather than holding it.
        std::promise<bool> read;
        std::future<bool> result = read.get_future();
        std::thread reader([&] {
            std::string out = "stale";
            const bool ok = readWholeFile(path, out, 1 << 20);
            read.set_value(ok || !out.empty());
        });
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the read hangs";
            pipe.close(); // a client's read of it then fails
        } else {
            EXPECT_FALSE(result.get()) << "nothing comes back";
        }
        reader.join();
    }
    EXPECT_FALSE(pipe.clientCame()) << "the pipe was opened";
}

} // namespace
