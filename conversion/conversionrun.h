#pragma once

#include <QObject>

class Form1;

// "Start Converting": converts every listed file.
class ConversionRun : public QObject
{
    Q_OBJECT

public:
    explicit ConversionRun(Form1 &form);

    void PushButton8_Click();
    // The window is closing: stop every converter and remove what the run made.
    void abandon();
    bool isRunning() const { return m_running; }

private:
    Form1 &m_form;
    bool m_running = false;
};
