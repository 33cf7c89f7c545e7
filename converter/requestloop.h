#pragma once

#include <string>

class RequestHandler;

// The converter's side of the conversation (see protocol.h): it receives one request at a time
// on its socket, with the input and the output file, has the handler answer it, sends the reply
// and closes both files, until the other side closes the socket. Whatever a message holds (no
// files, too many files, lines that mean nothing, a text too long) it answers with bad-request
// and goes on. When no request has come for a while after one was answered, it tells the
// handler it is waiting.
class RequestLoop
{
public:
    RequestLoop(int socket, RequestHandler &handler);

    // Serves requests until the socket ends (0) or fails (1, with the reason in error()).
    int run();
    const std::string &error() const { return m_error; }

private:
    int m_socket;
    RequestHandler &m_handler;
    std::string m_error;
};
