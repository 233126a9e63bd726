#pragma once
// QINVAR_UNDER_ASAN is defined when this file is compiled with AddressSanitizer, which
// reserves terabytes of address space and so cannot run under an address-space limit.

#if defined(__SANITIZE_ADDRESS__)
#define QINVAR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QINVAR_UNDER_ASAN 1
#endif
#endif
