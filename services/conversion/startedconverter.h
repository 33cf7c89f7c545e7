#pragma once

// A converter that the program's starter started before this program loaded, so that the
// picture library loads while this program does (see ConverterLaunch::HandOverVariable). It is
// this process's own child; whoever holds it either hands it to a ConverterProcess or ends it.
class StartedConverter
{
public:
    StartedConverter() = default;
    StartedConverter(StartedConverter &&other) noexcept;
    StartedConverter &operator=(StartedConverter &&other) noexcept;
    StartedConverter(const StartedConverter &) = delete;
    StartedConverter &operator=(const StartedConverter &) = delete;
    // Ends a converter that nobody took.
    ~StartedConverter();

    // Takes the converter the environment names and removes the name from the environment; the
    // descriptors it names are closed in any program this one starts. Holds nothing when none was
    // handed over, or when what the name gives is not a converter of this process: a process that
    // is not its child is left alone, and a child whose socket or standard error is not the one
    // named is ended.
    static StartedConverter takeHandedOver();

    bool isValid() const { return m_pidfd >= 0; }
    int pid() const { return m_pid; }
    // A descriptor of the process, for watching its end and collecting it.
    int pidfd() const { return m_pidfd; }
    int socket() const { return m_socket; }
    int errors() const { return m_errors; }

    // Ends the converter, waits until it is gone and closes its descriptors.
    void end();
    // The descriptors are someone else's now: holds nothing.
    void release();

private:
    int m_pid = 0;
    int m_pidfd = -1;
    int m_socket = -1;
    int m_errors = -1;
};
