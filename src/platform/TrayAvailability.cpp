#include "platform/TrayAvailability.h"

namespace TrayAvailability {
namespace {

std::function<bool()> &probe()
{
    static std::function<bool()> p;
    return p;
}

std::optional<bool> &fixed()
{
    static std::optional<bool> f;
    return f;
}

} // namespace

bool isAvailable()
{
    if (fixed())
        return *fixed();
    return probe() && probe()();
}

void setProbe(std::function<bool()> p)
{
    probe() = std::move(p);
}

void setForTest(std::optional<bool> available)
{
    fixed() = available;
}

} // namespace TrayAvailability
