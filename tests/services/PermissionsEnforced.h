#pragma once
// File permissions apply to the calling thread for the guard's lifetime, even
// when the tests run as root (as CI does): the two capabilities that override
// them leave the thread's effective set and come back afterwards.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

class PermissionsEnforced
{
public:
  PermissionsEnforced()
  {
    mSaved = syscall(SYS_capget, &mHeader, mData) == 0;
    if (!mSaved)
      return;
    __user_cap_data_struct reduced[2];
    std::memcpy(reduced, mData, sizeof(reduced));
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      reduced[cap / 32].effective &= ~(1u << (cap % 32));
    syscall(SYS_capset, &mHeader, reduced);
  }
  ~PermissionsEnforced()
  {
    if (mSaved)
      syscall(SYS_capset, &mHeader, mData);
  }
  PermissionsEnforced(const PermissionsEnforced&) = delete;
  PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

private:
  __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct mData[2]{};
  bool mSaved = false;
};
