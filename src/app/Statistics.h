#pragma once

#include <QString>

// The statistics file "ProteinSentinel.statistics": the progress-rate cache.
namespace Statistics {
void ReadStatistics(const QString &path);
bool WriteStatistics(const QString &path, QString *error = nullptr);
}
