/*
 * Keeps the bar in step with a RunProgress model while limiting repaints. setModel fixes the
 * model, shows it at once and connects its changes. A change either refreshes at once and starts
 * the single-shot interval, or, while the interval runs, only marks a refresh as pending. The
 * interval's end then refreshes the pending change and starts a new interval. refresh stores the
 * model's text, which text() fits to the bar's width whenever the bar paints.
 */
#include "ui/progressbar.h"

#include "services/conversion/runprogress.h"
#include "services/conversion/waitingnote.h"

#include <QFontMetrics>

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    m_interval.setSingleShot(true);
    m_interval.setInterval(RefreshInterval);
    connect(&m_interval, &QTimer::timeout, this, &ProgressBar::refreshIfPending);
}

QString ProgressBar::text() const
{
    // A file name may hold line breaks and other control characters; the bar has one line.
    QString line = m_text;
    for (QChar &c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    const QFontMetrics metrics = fontMetrics();
    // The text is centred on the bar: an average character's width of room at either end.
    const int room = contentsRect().width() - 2 * metrics.averageCharWidth();
    if (metrics.horizontalAdvance(line) <= room)
        return line;
    // Only the part before the note is elided, into the room left after the note's width, so the
    // note shows whole even when the name shrinks to nothing.
    const qsizetype noteAt = WaitingNote::noteStart(line);
    const QString note = line.mid(noteAt);
    return metrics.elidedText(line.left(noteAt), Qt::ElideMiddle, qMax(0, room - metrics.horizontalAdvance(note)))
           + note;
}

void ProgressBar::setModel(RunProgress &model)
{
    m_model = &model;
    refresh();
    connect(m_model, &RunProgress::valueChanged, this, &ProgressBar::progressChanged);
    connect(m_model, &RunProgress::textChanged, this, &ProgressBar::progressChanged);
}

void ProgressBar::progressChanged()
{
    // A return to rest (value 0 and the idle text) skips the wait, so the end of a run shows even
    // inside an interval.
    const bool atRest = m_model->value() == 0.0 && m_model->text() == RunProgress::idleText();
    if (m_interval.isActive() && !atRest) {
        m_pending = true;
        return;
    }
    refresh();
    m_interval.start();
}

void ProgressBar::refreshIfPending()
{
    if (!m_pending)
        return;
    refresh();
    m_interval.start();
}

void ProgressBar::refresh()
{
    m_pending = false;
    const int shown = m_model->shownPercent();
    // Compared before m_text is overwritten; a change of text alone, with the same percent, still
    // needs a repaint.
    const bool textChanged = m_model->text() != m_text;
    m_text = m_model->text();
    if (shown != value())
        setValue(shown); // repaints the whole bar, its text too
    else if (textChanged)
        update();
}
