// A named pipe whose server never answers: a client's open succeeds, but its read waits for ever.
#pragma once

#include "platform/Files.h"

#include <windows.h>

#include <string>

namespace fxtest {

class SilentPipe {
public:
    SilentPipe() {
        static int serial = 0;
        leaf_ = "glowbound-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
        event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        server_ =
            CreateNamedPipeW(platform::utf8ToWide(name()).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
        if (server_ == INVALID_HANDLE_VALUE || event_ == nullptr)
            return;
        // Waits for a client in the background: the event is set once one has opened the pipe.
        overlapped_.hEvent = event_;
        if (ConnectNamedPipe(server_, &overlapped_))
            listening_ = true;
        else
            listening_ = GetLastError() == ERROR_IO_PENDING;
    }
    ~SilentPipe() {
        close();
        if (event_ != nullptr)
            CloseHandle(event_);
    }
    SilentPipe(const SilentPipe&) = delete;
    SilentPipe& operator=(const SilentPipe&) = delete;

    const std::string& leaf() const { return leaf_; }
    std::string name() const { return "\\\\.\\pipe\\" + leaf_; }
    bool listening() const { return listening_; }
    // Whether a client has opened the pipe since it was made.
    bool clientCame() const { return event_ != nullptr && WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

    // Ends the pipe: a client's read of it then fails instead of waiting.
    void close() {
        if (server_ == INVALID_HANDLE_VALUE)
            return;
        CancelIo(server_);
        CloseHandle(server_);
        server_ = INVALID_HANDLE_VALUE;
    }

private:
    std::string leaf_;
    HANDLE server_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    OVERLAPPED overlapped_{};
    bool listening_ = false;
};

} // namespace fxtest
