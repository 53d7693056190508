/*
 * Dropping the last reference hands the cache to DeleteOnMainThread for deletion.
 */
#include "shell/image_cache.h"

namespace client {

bool ImageCache::Release() const {
  if (!ref_count_.Release())
    return false;
  DeleteOnMainThread::Destruct(this);
  return true;
}

}  // namespace client
