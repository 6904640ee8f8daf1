#pragma once

#include <QDateTime>

#include <functional>

// The app's one source of "now". Stored defaults and the setters that stamp `updated`
// read it; tests set a fixed instant instead of the machine's.
namespace Clock {

QDateTime now();
// An empty function restores the system clock.
void set(std::function<QDateTime()> source);

// Holds a fixed instant for its lifetime (tests).
class Fixed {
public:
    explicit Fixed(const QDateTime& instant);
    ~Fixed();
    void set(const QDateTime& instant);
    Fixed(const Fixed&) = delete;
    Fixed& operator=(const Fixed&) = delete;

private:
    QDateTime m_instant;
};

} // namespace Clock
