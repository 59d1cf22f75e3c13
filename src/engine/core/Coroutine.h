#pragma once

// The coroutine types under one name. Standard libraries that predate C++20's <coroutine>
// (libc++ 13, which the browser toolchain ships) still have them in <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace tl::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace tl::co
#else
#include <experimental/coroutine>
namespace tl::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace tl::co
#endif
