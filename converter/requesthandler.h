#pragma once

struct Reply;
struct Request;

// What answers the requests that a RequestLoop receives: the converter itself, or a stand-in.
class RequestHandler
{
public:
    virtual ~RequestHandler() = default;

    // Converts the input file into the output file as the request says. Both descriptors stay
    // the caller's; the handler neither closes them nor keeps them.
    virtual Reply handle(const Request &request, int input, int output) = 0;
    // No request has come for a while after the last one: what the handler keeps for the next
    // may go back to the system.
    virtual void waiting() {}
};
