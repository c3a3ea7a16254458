// The Request object of a page: QueryString and Form from the texts given (url-decoded),
// Cookies from the request's Cookie header, ServerVariables for the page, and Request(name)
// looking in QueryString, then Form, then Cookies, then ServerVariables. As in ASP, an item is a list of values whose text is the
// values joined by ", " (a name given twice), and a missing item's text is "undefined"; a
// collection's own text is its raw data, its Count, Item(name or index) and Key(index) work
// as in ASP, and an Enumerator walks its names.
#pragma once

#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "script_host/page_object.h"

namespace quarnix::script_host {

struct RequestData {
  std::string path_translated;  // the page's absolute physical path
  std::string script_name;      // its virtual path
  std::string root;             // the site's root folder
  std::string query;            // the raw query string
  bool has_form = false;        // a POST with this url-encoded body
  std::string form;
  // What a web server adds; a page run from the command line leaves them empty.
  std::string method;         // empty: POST with a form, else GET
  std::string host;           // the Host header
  std::string server_name;    // the host name without its port
  std::string remote_addr;
  bool https = false;
  std::string cookie_header;  // the Cookie header as sent
};

class RequestCollection;

class RequestObject : public PageObject {
 public:
  explicit RequestObject(const RequestData& data);

  ScriptValue Get(std::string_view name) override;
  const void* MethodSet() const override { return &typeid(RequestObject); }
  ScriptValue Call(std::span<const ScriptValue> args) override;
  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override;

 private:
  // The collections, in the order Request(name) looks through them.
  enum Part { kQueryString, kForm, kCookies, kServerVariables };
  static constexpr int kParts = kServerVariables + 1;
  const std::shared_ptr<RequestCollection>& Collection(Part part);

  const RequestData data_;
  std::shared_ptr<RequestCollection> collections_[kParts];
};

}  // namespace quarnix::script_host
