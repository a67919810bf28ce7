#pragma once

// The memory, disk and battery figures as a sample reads them, carried unchanged from one record to
// another that names them alike: a raw sample to its snapshot, a snapshot to the diagnostic's measures.
namespace MachineFigures {

template <typename From, typename To>
void copy(const From& from, To& to)
{
    to.memoryUsed = from.memoryUsed;
    to.memoryTotal = from.memoryTotal;
    to.diskAvailable = from.diskAvailable;
    to.diskTotal = from.diskTotal;
    to.battery = from.battery;
}

} // namespace MachineFigures
