// Child processes with pipes, for the preview tool's helpers (ffmpeg): POSIX only, never used by the plugin.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A child started from an argument vector (no shell) with its standard input and/or output on pipes.
// Its standard error goes where ours goes unless quietErrors is set.
class ChildProcess {
public:
    enum class Pipes { Input, Output };

    ChildProcess() = default;
    ~ChildProcess(); // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // argv[0] is looked up on PATH. False with `error` filled when the program cannot be started.
    bool start(const std::vector<std::string>& argv, Pipes pipe, bool quietErrors, std::string* error);
    // Writes all of data to the child's input; false when the child stopped reading.
    bool write(const void* data, size_t size);
    // Reads exactly size bytes from the child's output; false at its end or on an error.
    bool readExactly(void* data, size_t size);
    // Reads the child's output to its end.
    std::string readAll();
    // Closes our ends of the pipes and waits for the child; its exit status, or -1 when it died by a signal.
    int finish();
    // Stops the child at once and reaps it.
    void kill();
    bool running() const { return pid_ > 0; }

private:
    int pid_ = -1;
    int fd_ = -1;
};

// True when the file descriptor is a terminal (progress output is only drawn on one).
bool isTerminal(int fd);

// A write to a pipe whose reader has gone then fails instead of ending the process.
void ignoreBrokenPipes();

// Runs a program to its end and returns its exit status (-1 when it could not run); its output is
// collected into `output` when given, its standard error dropped.
int runProgram(const std::vector<std::string>& argv, std::string* output);

} // namespace platform
