#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

class WidgetView;

// The widgets draw their rows themselves; these give each row to screen readers as its own
// element (a button that ticks, a link that opens), with a press action that does what a click does.
namespace WidgetAccessible {

// Makes Qt use the interfaces below for every WidgetView. Once per process.
void install();

} // namespace WidgetAccessible

class WidgetViewAccessible : public QAccessibleWidget {
public:
    explicit WidgetViewAccessible(WidgetView* view);
    ~WidgetViewAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    WidgetView* view() const;
    mutable QList<QAccessible::Id> m_rows;
};

class WidgetRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    WidgetRowAccessible(WidgetView* view, int index) : m_view(view), m_index(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override { return {}; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<WidgetView> m_view;
    int m_index;
};
