#pragma once
// The one way of asking whether this is a build with AddressSanitizer: TINTORA_ADDRESS_SANITIZER is
// defined then. Limits on the address space and on the time a process may take read it (the
// sanitizer's shadow memory maps terabytes, and its checks make the code several times slower).
#if defined(__SANITIZE_ADDRESS__)
#define TINTORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTORA_ADDRESS_SANITIZER 1
#endif
#endif
