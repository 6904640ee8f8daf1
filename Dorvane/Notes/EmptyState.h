#pragma once

#include <QString>
#include <QWidget>

// A placeholder for content that is not there: a large symbol, a title and an optional line under
// it, centred on the page colour.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& symbol, const QString& title, const QString& description = {}, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& symbol() const { return m_symbol; }
    void set(const QString& symbol, const QString& title, const QString& description = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_description;
};
