// One request answered by the page server without the network: the hello page (a page that
// writes "hello") and a page that reads the request and writes through the intrinsic objects,
// each first without a session cookie, as a benchmark's client sends it, then with one. What
// the front ends add (HTTP or FastCGI, the sockets) is measured by scripts/bench_web.sh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "page_server/page_server.h"
#include "platform/testing/temp_folder.h"

namespace {

using quarnix::page_server::HttpRequest;
using quarnix::page_server::PageServer;

void ServePage(benchmark::State& state, const char* name, const char* text, bool with_cookie) {
  quarnix::testing::TempFolder folder;
  const std::string site = folder.Join("site");
  folder.WriteFile("WebServer.ini", "[Sites]\nDefault=" + site + "\n");
  folder.WriteFile(std::string("site/") + name, text);
  // The server keeps what it made of a file only once the file is a second old, as a live
  // site's files are.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  quarnix::page_server::ServerSettings settings;
  settings.installation_folder = folder.path();
  PageServer server(settings, [](const std::string&) {});
  HttpRequest request;
  request.method = "GET";
  request.target = std::string("/") + name + "?who=bench";
  request.host = "localhost";
  request.remote_addr = "127.0.0.1";
  if (with_cookie) {
    for (const auto& [header, value] : server.Serve(request).headers) {
      if (header == "Set-Cookie") request.cookie_header = value.substr(0, value.find(';'));
    }
  }
  for (auto _ : state) {
    const auto response = server.Serve(request);
    if (response.status != 200) {
      state.SkipWithError(("the page answered " + std::to_string(response.status)).c_str());
      break;
    }
    benchmark::DoNotOptimize(response.body.data());
  }
}

constexpr char kHello[] = "hello";
constexpr char kIntrinsics[] =
    "<% var who = Request.QueryString(\"who\"); Response.ContentType = \"text/plain\"; %>"
    "Hello, <%= Server.HTMLEncode(String(who)) %>, from <%= Request.ServerVariables(\"SCRIPT_NAME\") %>";

void BM_HelloPageNewVisitor(benchmark::State& state) {
  ServePage(state, "hello.asp", kHello, false);
}
BENCHMARK(BM_HelloPageNewVisitor)->Unit(benchmark::kMicrosecond);

void BM_HelloPageInSession(benchmark::State& state) {
  ServePage(state, "hello.asp", kHello, true);
}
BENCHMARK(BM_HelloPageInSession)->Unit(benchmark::kMicrosecond);

void BM_IntrinsicsPageInSession(benchmark::State& state) {
  ServePage(state, "who.asp", kIntrinsics, true);
}
BENCHMARK(BM_IntrinsicsPageInSession)->Unit(benchmark::kMicrosecond);

}  // namespace
