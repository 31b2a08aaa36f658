// What local and remote message ports have in common.
#pragma once

#include "CFMessagePort.h"
#include "cf_object.h"

struct CFMessagePort : cfhost::Object {
  virtual bool IsLocal() const = 0;
  virtual bool IsValid() = 0;
  virtual void Invalidate() = 0;
};
