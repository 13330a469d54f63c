// The coroutine types the step sequences need. The browser build's standard library (emscripten 3.1.6, libc++ 13)
// has them only under std::experimental, though its compiler handles C++20 coroutines: map them into std there.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
