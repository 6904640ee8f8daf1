/*
 * Supplies now() from one shared, replaceable function, or from the system clock while that
 * function is empty.
 */
#include "Clock.h"

namespace Clock {

namespace {
std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> function;
    return function;
}
} // namespace

QDateTime now()
{
    const auto& function = source();
    return function ? function() : QDateTime::currentDateTimeUtc();
}

void set(std::function<QDateTime()> function)
{
    source() = std::move(function);
}

Fixed::Fixed(const QDateTime& instant)
    : m_instant(instant)
{
    // Reads the member at each call, so a later Fixed::set takes effect without installing
    // anything.
    Clock::set([this] { return m_instant; });
}

Fixed::~Fixed()
{
    Clock::set({});
}

void Fixed::set(const QDateTime& instant)
{
    m_instant = instant;
}

} // namespace Clock
