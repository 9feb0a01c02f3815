/*
 * UTC microseconds since the Unix epoch from the system clock, for the store's times.
 */
#include "TServerStore.h"

#include <chrono>

TServerStore::~TServerStore() = default;

qint64 TServerStore::NowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
