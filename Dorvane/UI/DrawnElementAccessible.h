#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include <functional>

// A control that a widget draws itself, with no widget of its own, as an element assistive
// technology can find: its name, its place on screen and, where it has one, a press that does
// what a click does. Whoever makes it registers it (QAccessible::registerAccessibleInterface) and
// deletes it with the element it belongs to.
class DrawnElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    struct Spec {
        QAccessible::Role role = QAccessible::Button;
        // Whether the control is drawn now; an element whose control is not is invalid.
        std::function<bool()> shown;
        std::function<QString()> name;
        std::function<QString()> help;
        // In the host's coordinates.
        std::function<QRect()> rect;
        // None: the element offers no press.
        std::function<void()> press;
    };

    DrawnElementAccessible(QWidget* host, std::function<QAccessibleInterface*()> parent, Spec spec);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override { return m_parent ? m_parent() : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return m_spec.role; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_host;
    std::function<QAccessibleInterface*()> m_parent;
    Spec m_spec;
};
