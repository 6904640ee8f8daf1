#pragma once

#include <QObject>
#include <QString>

#include <optional>

// A hint line for one sticky: its editors write it while the user types, its view shows it.
class HintBox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString>& text() const { return m_text; }
    void setText(const std::optional<QString>& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged();
    }

Q_SIGNALS:
    void textChanged();

private:
    std::optional<QString> m_text;
};
