#pragma once

#include <QObject>
#include <QString>

// A named notice between the app and the widget program, carrying nothing but its name:
// "something changed, look at the shared container". Posting reaches every listener with
// the same name on the user's session, the poster's own included. A notice is no proof of
// anything; whatever it announces is read and checked from the files.
class WidgetNotice : public QObject {
    Q_OBJECT
public:
    explicit WidgetNotice(QString name, QObject* parent = nullptr)
        : QObject(parent)
        , m_name(std::move(name))
    {
    }

    const QString& name() const { return m_name; }

    // False when the notice can neither be posted nor received (no session bus).
    virtual bool available() const = 0;
    virtual void post() = 0;

Q_SIGNALS:
    void received();

private:
    QString m_name;
};
