#pragma once

#include "Capture.h"
#include "UI/GlassCardView.h"
#include "PaperColor.h"

#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class Calendar;
class CapturePanelState;
class CheatSheetView;
class FlowRow;
class QLabel;

// One chip of the capture preview: a symbol (or, for the colour chip, a colour dot) and a text,
// highlighted or neutral.
struct CapChip {
    QString symbol;                // empty for the colour chip
    QString text;
    bool on = false;
    std::optional<PaperColor> dot; // the colour chip's colour

    bool operator==(const CapChip&) const = default;
};

// What a parsed line will become, chip by chip, in a fixed order: destination, colour, time, alert
// level, early warning, repeat, timer, tags, list. `padNames` are the names given to the parser.
QList<CapChip> captureChips(const CaptureResult& p, const QStringList& padNames, const QDateTime& now,
                            const Calendar& calendar);

// The one-line field of the capture panel. A line break that arrives in it (a paste, a drop) is
// joined away at once, keeping a pasted list in the state; Return commits the line (Shift: to the
// Drawer, Ctrl: as a note). It takes focus when the state asks, selecting all when asked to.
class CaptureField : public QLineEdit {
    Q_OBJECT
public:
    enum class Commit { desktop, drawer, note };
    // The longest line the field takes.
    static constexpr int maxLength = 32767;

    CaptureField(CapturePanelState& state, QWidget* parent = nullptr);

    // Any of U+000A to U+000D, U+0085, U+2028, U+2029.
    static bool hasLineBreak(const QString& text);
    // The mode of a Return or Enter with these modifiers: Ctrl wins, then Shift; Alt and Meta do not count.
    static Commit modeFor(Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void commit(CaptureField::Commit mode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyPlaceholderColor();
    void edited();
    // Puts in the text with its line breaks joined, and a pasted list in the state.
    void joinLines(const QString& whole);
    void applyFocus();

    CapturePanelState& m_state;
    int m_focus = -1;
    int m_selectAll = -1;
    bool m_writing = false;
    bool m_focusPending = false;
};

// The content of the capture panel: a glass card with the app icon and the field, a middle area
// (a hint, the chips of the typed line, or the cheat sheet while the line is "?"), and a footer of
// key hints. It changes nothing but the state, and only from the cheat sheet. It reports its size
// whenever its height changes.
class CaptureView : public GlassCardView {
    Q_OBJECT
public:
    enum class Middle { hint, chips, cheatSheet };

    static constexpr int marginSide = 40;
    static constexpr int marginTop = 40;
    static constexpr int marginBottom = 60;
    static constexpr int columnWidth = 620;

    // The model's pads and calendar are read at each change of the line.
    CaptureView(CapturePanelState& state, const AppModel& model, std::function<void(QSizeF)> fit,
                QWidget* parent = nullptr);

    CaptureField* field() const { return m_field; }
    Middle middle() const { return m_middle; }
    const QList<CapChip>& chips() const { return m_chips; }
    CheatSheetView* cheatSheet() const { return m_cheatSheet; }

    // The middle area for a line: "?" (spaces and tabs around it ignored) shows the cheat sheet,
    // an empty line the hint, anything else the chips.
    static Middle middleFor(const QString& text);
    // Re-reads the line: middle area, chips and height.
    void refresh();

Q_SIGNALS:
    void commit(CaptureField::Commit mode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reportSize();

    CapturePanelState& m_state;
    const AppModel& m_model;
    std::function<void(QSizeF)> m_fit;
    CaptureField* m_field;
    QLabel* m_hint;
    QWidget* m_chipRow;
    FlowRow* m_chipFlow;
    CheatSheetView* m_cheatSheet = nullptr;
    class QVBoxLayout* m_middleLayout;
    Middle m_middle = Middle::hint;
    QList<CapChip> m_chips;
    int m_reportedHeight = -1;
};
