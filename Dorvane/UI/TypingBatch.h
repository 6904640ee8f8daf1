#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QTextEdit;

// Each key typed into a very long paragraph costs Qt a layout of all of it. Letters and
// spaces that arrive together (a burst, a held key) go in as one edit instead: the first waits,
// the keys queued behind it join it, and the text goes in before anything else happens in the app
// (another key, a click, a timer, a call, the focus leaving, a view going), on the next turn of
// the event loop at the latest, and before the app quits. Short paragraphs take every key at once.
class TypingBatch : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultFromCharacters = 10000;

    explicit TypingBatch(QTextEdit& view, int fromCharacters = defaultFromCharacters);
    ~TypingBatch() override;

    // Whether the key waits to go in with the keys behind it; the view does nothing more with it.
    bool take(QKeyEvent* key);
    // Puts what waits into the view, as one key carrying all of it.
    void flush();
    // Every batch of the app, before it quits.
    static void flushAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool joins(const QKeyEvent& key) const;
    void watchApp(bool on);

    QTextEdit& m_view;
    int m_from;
    QString m_waiting;
    bool m_flushing = false;
    bool m_watching = false;
};
