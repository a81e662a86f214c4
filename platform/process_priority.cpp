#include "platform/process_priority.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace wx {

namespace {

// On Linux a nice value belongs to a thread, and threads take their creator's value only when they
// start, so the program's priority is set on each thread it already has (the mixer, the network
// workers). Without /proc only the calling thread is known.
std::vector<id_t> ProcessThreads() {
    std::vector<id_t> threads;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            char* end = nullptr;
            const unsigned long tid = std::strtoul(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && tid != 0) {
                threads.push_back(static_cast<id_t>(tid));
            }
        }
        closedir(tasks);
    }
    if (threads.empty()) {
        threads.push_back(0);
    }
    return threads;
}

} // namespace

PriorityResult SetProcessPriority(bool high) {
    const int nice = high ? HighPriorityNice : NormalPriorityNice;
    PriorityResult result = PriorityResult::Applied;
    for (const id_t thread : ProcessThreads()) {
        if (setpriority(PRIO_PROCESS, thread, nice) == 0) {
            continue;
        }
        if (errno == EPERM || errno == EACCES) {
            result = PriorityResult::NotPermitted;
        } else if (errno != ESRCH && result == PriorityResult::Applied) {
            // A thread that ended since the list was read needs no priority.
            result = PriorityResult::Failed;
        }
    }
    return result;
}

} // namespace wx
