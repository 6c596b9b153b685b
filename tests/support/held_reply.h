#pragma once

#include <QByteArray>
#include <memory>

#include "fake_service.h"

// A reply that goes out when the test says so: for an answer that arrives late, after the code
// that asked has gone. The request waits until answer().
class HeldReply {
public:
    HeldReply();

    // The script for the path whose request is held.
    ScriptedReply reply() const;
    // A request has arrived and waits for its answer.
    bool isHeld() const;
    // Sends the JSON body with the status.
    void answer(int status, const QByteArray &body);
    // The client has read the answer and hung up: whatever it does on the answer is done.
    bool isTakenIn() const;

private:
    struct Exchange;
    std::shared_ptr<Exchange> _exchange;
};
