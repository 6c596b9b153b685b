#pragma once

#include "fake_service.h"

// A file served by hand, in pieces, for downloads whose timing matters.
struct RawDownload {
    enum class Ending { complete, cut, stall };

    QByteArray body;
    int pieces = 1; // the body goes out in this many pieces, pauseMs apart
    int pauseMs = 20;
    bool lastByteAlone = false; // the final byte comes as a piece of its own, after a pause
    bool declareLength = true;  // without Content-Length the connection closes after the body
    // cut: the connection drops after half of the body; stall: half is sent, then nothing.
    Ending ending = Ending::complete;
};

ScriptedReply rawDownloadReply(const RawDownload &download);

// A body without end: pieces of the given size, pauseMs apart, for as long as the client reads,
// after a head that declares no length.
ScriptedReply endlessDownloadReply(qsizetype pieceBytes, int pauseMs);
