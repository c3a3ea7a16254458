// The Server object: CreateObject(ProgID) through the automation runtime (an unknown ProgID is
// an Error naming it, as ASP raises it), MapPath, HTMLEncode, URLEncode, and ScriptTimeout,
// the page's time limit in seconds.
#pragma once

#include <string>
#include <typeinfo>

#include "platform/script_engine/script_engine.h"
#include "script_host/page_object.h"

namespace quarnix::script_host {

class ServerObject : public PageObject {
 public:
  // `root` is the site's root folder and `page_folder` the physical folder of the page, both
  // normal paths.
  ServerObject(platform::ScriptEngine& engine, std::string root, std::string page_folder);

  ScriptValue Get(std::string_view name) override;
  const void* MethodSet() const override { return &typeid(ServerObject); }
  void Put(std::string_view name, const ScriptValue& value) override;
  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override;

 private:
  ScriptValue CreateObject(const std::string& prog_id);
  std::string MapPath(const std::string& path) const;

  platform::ScriptEngine& engine_;
  std::string root_;
  std::string page_folder_;
};

// Server.HTMLEncode: &, <, >, " as entities.
std::string HtmlEncode(std::string_view text);

}  // namespace quarnix::script_host
