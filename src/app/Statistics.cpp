/*
 * Reading does nothing here; writing returns true and leaves error untouched.
 */
#include "app/Statistics.h"
namespace Statistics {
void ReadStatistics(const QString &) {}
bool WriteStatistics(const QString &, QString *) { return true; }
}
