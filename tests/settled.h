// An answer of the web view as a client gets it, without the HTTP layer: a
// download waited for while it is made, and the bytes of the file it is sent
// from as its body.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "tools/web/http.h"

namespace served {

inline web::Response settled(const std::function<web::Response()>& ask) {
  for (;;) {
    web::Response r = ask();
    if (r.pending) {
      auto ready = std::make_shared<std::promise<void>>();
      std::future<void> done = ready->get_future();
      r.pending->when_ready([ready] { ready->set_value(); });
      done.wait();
      continue;
    }
    if (r.file) {
      char buffer[1 << 16];
      for (off_t at = 0;;) {
        const ssize_t n = ::pread(r.file->fd(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.body.append(buffer, static_cast<std::size_t>(n));
        at += n;
      }
      r.file.reset();
    }
    return r;
  }
}

}  // namespace served
