#pragma once

#include <QByteArray>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

// Catches everything the process writes to standard output and standard error while it lives,
// at the file-descriptor level, so that printf, std::cout and Qt's messages are all caught.
class OutputCapture {
public:
    OutputCapture() {
        _file.open();
        for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
            std::fflush(fd == STDOUT_FILENO ? stdout : stderr);
            _saved[fd - 1] = ::dup(fd);
            ::dup2(_file.handle(), fd);
        }
    }
    ~OutputCapture() { finish(); }
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Ends the capture (once) and returns what was written.
    QByteArray finish() {
        if (_saved[0] >= 0) {
            for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
                std::fflush(fd == STDOUT_FILENO ? stdout : stderr);
                ::dup2(_saved[fd - 1], fd);
                ::close(_saved[fd - 1]);
                _saved[fd - 1] = -1;
            }
            _file.seek(0);
            _captured = _file.readAll();
        }
        return _captured;
    }

private:
    QTemporaryFile _file;
    int _saved[2] = {-1, -1};
    QByteArray _captured;
};
