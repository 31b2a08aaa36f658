// The game's named worker threads ("QVADVICE_THREAD", "QVANAL_THREAD" ...):
// cooperative threads, which run only while the main thread yields.
#pragma once

// Starts the named worker with the data: nonzero when it was started. The
// last two arguments are unused.
int threadAPI(const char* name, void* data, void (*procedure)(void*), int, int);
// Workers started and not yet ended.
int workerThreadsRunning();
// The main thread yields until every started worker has ended.
void workerThreadsRunAll();
