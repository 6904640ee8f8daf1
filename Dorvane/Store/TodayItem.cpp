/*
 * Describes how a Today line is stored and constructs such lines, either with defaults, with given
 * values, or blank for loading. One static description serves all instances, and StoreDatabase
 * finds the table by its address.
 */
#include "TodayItem.h"

const Entity& TodayItem::entity()
{
    static const Entity description{QStringLiteral("TodayItem"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"text", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"done", AttributeType::Boolean, false, QVariant(false)},
            {"order", AttributeType::Integer, false, QVariant(qint64(0))},
        },
        [] { return std::unique_ptr<PersistentObject>(new TodayItem(Blank{})); }};
    // Catches an attribute added to only one of the list and Attr; it compares the number, not the
    // order.
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

TodayItem::TodayItem()
    : PersistentObject(entity())
{
}

TodayItem::TodayItem(Blank)
    : PersistentObject(entity(), Blank{})
{
}

TodayItem::TodayItem(const QString& text, bool done, qint64 order)
    : TodayItem()
{
    setText(text);
    setDone(done);
    setOrder(order);
}
