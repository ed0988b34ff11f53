#pragma once

// Marks the classes that a shared build of the library exports.
#if !defined(SARNEL_SHARED)
#define SARNEL_API
#elif !defined(_WIN32)
#define SARNEL_API __attribute__((visibility("default")))
#elif defined(SARNEL_BUILDING)
#define SARNEL_API __declspec(dllexport)
#else
#define SARNEL_API __declspec(dllimport)
#endif
