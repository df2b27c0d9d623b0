#pragma once
// How long a test waits for the event it needs (a signal, a finished thread
// or process, a file written) before it calls the wait hung. Every wait
// returns as soon as its event comes, so this bound is only ever reached by
// a hang: a slow or busy machine makes a test take longer, never fail.
constexpr int kHangMs = 5 * 60 * 1000;
