#include "ControlAccessibility.h"

#include "Components.h"

#include <QAccessibleWidget>

namespace {

// A menu row reads as a button labelled by its title (and detail), valued by its key text and
// selected when it is the list's selected row.
class MenuRowAccessible : public QAccessibleWidget {
public:
    explicit MenuRowAccessible(MenuRow* row) : QAccessibleWidget(row, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* row = static_cast<const MenuRow*>(widget());
        switch (kind) {
        case QAccessible::Name:
            return row->accessibleLabel();
        case QAccessible::Value:
            return row->accessibleValue();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selected = static_cast<const MenuRow*>(widget())->selected();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<MenuRow*>(widget())->click();
    }
};

// The caller describes the progress in words, so the ring itself is left out.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("MenuRow"))
        return new MenuRowAccessible(static_cast<MenuRow*>(object));
    if (className == QLatin1String("ProgressRing"))
        return new HiddenAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

namespace ControlAccessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace ControlAccessibility
