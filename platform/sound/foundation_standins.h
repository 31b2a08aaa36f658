// Until the foundation's locks, clock and 3D math join the build: the few
// parts of them that the sound classes use, with the same names.
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

enum MutexType { kMutexSpin = 0, kMutexPOSIX = 1 };

// A lock that polls one atomic flag; both constructor arguments are ignored. It is not recursive:
// a thread that calls Lock again while holding it waits forever.
class CMutex {
 public:
  CMutex(MutexType, bool) {}
  virtual ~CMutex() = default;
  void Lock() {
    bool expected = false;
    while (!flag_.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
      // A failed exchange writes the value it found, true, into expected. Without this reset the
      // next try would match the held flag and enter a lock that another thread still owns.
      expected = false;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // The release store pairs with the acquire in Lock, so the next holder sees all writes made
  // under the lock.
  void Unlock() { flag_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> flag_{false};
};

class CTimeUtilities {
 public:
  // Milliseconds of a steady clock, cut to 32 bits: the value wraps after about 49.7 days, so
  // compare two times by unsigned subtraction.
  static uint32_t GetTimeInMS() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
};

struct TQ3Point3D {
  float x, y, z;
};
struct TQ3Vector3D {
  float x, y, z;
};
struct TQ3SphericalPoint {
  float rho, theta, phi;
};
struct TQ3Matrix4x4 {
  float value[4][4];
};

class CMathUtilities {
 public:
  static TQ3Matrix4x4* Q3Matrix4x4_SetIdentity(TQ3Matrix4x4* m) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m->value[i][j] = i == j ? 1.0f : 0.0f;
    return m;
  }
  static TQ3Matrix4x4* Q3Matrix4x4_SetTranslate(TQ3Matrix4x4* m, float x, float y, float z) {
    Q3Matrix4x4_SetIdentity(m);
    // Points are row vectors here, so the translation sits in the fourth row; moving (1, 2, 3) by
    // (10, 0, 0) gives (11, 2, 3).
    m->value[3][0] = x;
    m->value[3][1] = y;
    m->value[3][2] = z;
    return m;
  }
  static TQ3Matrix4x4* Q3Matrix4x4_Multiply(const TQ3Matrix4x4* a, const TQ3Matrix4x4* b, TQ3Matrix4x4* out) {
    // Summed in a local so that out may be the same matrix as a or b. With row vectors, the
    // product applies a first, then b.
    TQ3Matrix4x4 product{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) product.value[i][j] += a->value[i][k] * b->value[k][j];
    *out = product;
    return out;
  }
  static TQ3Point3D* Q3Point3D_Transform(const TQ3Point3D* p, const TQ3Matrix4x4* m, TQ3Point3D* out) {
    float row[4] = {p->x, p->y, p->z, 1.0f};
    float result[4] = {};
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) result[j] += row[k] * m->value[k][j];
    // Divides by the fourth coordinate, which stays 1 for plain turns and moves.
    if (result[3] != 1.0f) {
      const float inverse = 1.0f / result[3];
      for (int j = 0; j < 3; ++j) result[j] *= inverse;
    }
    *out = {result[0], result[1], result[2]};
    return out;
  }
  // Theta turns around the z axis from +x, and phi opens from +z: rho 2, theta 0 and phi π/2 give
  // about (2, 0, 0).
  static TQ3Vector3D* Q3SphericalPoint_ToVector3D(const TQ3SphericalPoint* s, TQ3Vector3D* v) {
    *v = {s->rho * std::sin(s->phi) * std::cos(s->theta), s->rho * std::sin(s->phi) * std::sin(s->theta),
          s->rho * std::cos(s->phi)};
    return v;
  }
};

using OSStatus = int32_t;
using EventLoopRef = struct OpaqueEventLoopRef*;
inline EventLoopRef GetCurrentEventLoop() { return nullptr; }

// The timer task's interface only: no timer fires until the foundation's
// event-loop timers join the build.
class CTimerTask {
 public:
  CTimerTask() = default;
  virtual ~CTimerTask() = default;
  OSStatus InstallTimer(double, double, EventLoopRef) { return 0; }
  OSStatus RemoveTimer() { return 0; }

 protected:
  virtual void DoTask() = 0;
};
