#pragma once

#include "UI/Theme.h"

#include <QAbstractButton>
#include <QScrollArea>

class QVBoxLayout;
class ThemedLabel;

// An on/off switch of a settings row: a pill with a sliding knob, accent-filled while on.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(34, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One group of a grouped settings form: an optional header over a rounded box of rows. A caption
// added after a row belongs to it and has no separator above it.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& header, QWidget* parent = nullptr);

    // A row with the title at the leading edge and the control at the trailing edge.
    QWidget* addRow(const QString& title, QWidget* control);
    // A row made by the caller.
    QWidget* addWidgetRow(QWidget* row);
    // Small text under the row before it, in the caption font.
    ThemedLabel* addCaption(const QString& text, const Theme::DynamicColor* color = &Theme::textSecondary());

    static QFont captionFont();

private:
    class Box;
    Box* m_box;
};

// A grouped settings form filling a pane: sections top to bottom, then footnotes; scrolls when
// taller than the pane.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    SettingsSection* addSection(const QString& header = {});
    ThemedLabel* addFootnote(const QString& text);

private:
    QVBoxLayout* m_layout;
};
