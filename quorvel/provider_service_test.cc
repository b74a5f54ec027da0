#include "quorvel/provider_service.h"

#include <atomic>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "quorvel/anonymous_identity.h"
#include "quorvel/core_fixture_test.h"
#include "quorvel/jwt_identity.h"
#include "quorvel/platform/transport_error.h"

namespace quorvel::testing {
namespace {

constexpr const char* kJwtPath = "/api/mobile/sdk/access/jwt.json";
constexpr const char* kAnonymousPath = "/api/mobile/sdk/access/anonymous.json";
constexpr const char* kRequestsPath = "/api/mobile/requests.json";
constexpr const char* kJwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1c2VyLTEifQ.c2lnbmF0dXJl";

class ProviderServiceTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Every exchange answers a new token: tok-1, tok-2, ...
    auto exchange = [this](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(exchangeDelay_);
      if (exchangeStatus_ != 200) {
        res.status = exchangeStatus_;
        res.set_content("{\"error\":\"denied\"}", "application/json");
        return;
      }
      res.set_content("{\"access_token\":\"tok-" + std::to_string(++tokens_) + "\"}",
                      "application/json");
    };
    server_.Post(kJwtPath, exchange);
    server_.Post(kAnonymousPath, exchange);
    server_.Get(kRequestsPath, [this](const httplib::Request& req, httplib::Response& res) {
      if (reject_.exchange(false)) {
        res.status = 401;
        return;
      }
      res.set_content("{\"auth\":\"" + req.get_header_value("Authorization") + "\"}",
                      "application/json");
    });
    start(server_.url());
  }

  std::string url(const std::string& path) { return server_.url() + path; }

  LoopbackServer server_;
  std::atomic<int> tokens_{0};
  std::atomic<bool> reject_{false};
  std::chrono::milliseconds exchangeDelay_{0};
  int exchangeStatus_ = 200;
};

TEST_F(ProviderServiceTest, SendsClientHeadersThenTheRequestsOwnAndNeverCallsBackInsidePerform) {
  server_.Post("/echo", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  auto answered = std::make_shared<int>(0);
  service(url("/echo"), false, HttpMethod::post, "{\"a\":1}", {{"X-Extra", "yes"}})
      .perform([answered](auto, auto, auto) { ++*answered; });
  EXPECT_EQ(*answered, 0);
  ASSERT_TRUE(waitFor([&] { return *answered == 1; }));

  const auto sent = server_.seen("/echo").at(0);
  EXPECT_EQ(sent.header("User-Agent"), "Support/2.3.4 quorvel-core/0.1.0");
  EXPECT_EQ(sent.header("X-QV-Client"), "Support/2.3.4");
  EXPECT_EQ(sent.header("X-QV-App-Id"), "test-app");
  EXPECT_EQ(sent.header("X-QV-Client-Id"), "client-7");
  EXPECT_EQ(sent.header("Accept"), "application/json");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("X-Extra"), "yes");
  EXPECT_EQ(sent.header("Authorization"), "");
  EXPECT_EQ(sent.body, "{\"a\":1}");

  // A request's own Content-Type wins; a GET without body sends none.
  call(service(url("/echo"), false, HttpMethod::post, "x", {{"Content-Type", "text/plain"}}));
  EXPECT_EQ(server_.seen("/echo").at(1).header("Content-Type"), "text/plain");
  call(service(url(kRequestsPath)));
  EXPECT_FALSE(server_.seen(kRequestsPath).at(0).headers.count("Content-Type"));
}

TEST_F(ProviderServiceTest, ExchangesOnceAndAgainAfterA401WhichReachesTheCaller) {
  quorvel_->setIdentity(std::make_shared<JwtIdentity>(kJwt));
  auto first = call(service(url(kRequestsPath), true));
  ASSERT_EQ(first.status(), 200);
  EXPECT_EQ(*first.data, "{\"auth\":\"Bearer tok-1\"}");
  const auto exchange = server_.seen(kJwtPath).at(0);
  EXPECT_EQ(boost::json::parse(exchange.body),
            boost::json::parse(std::string("{\"identity\":{\"jwt\":\"") + kJwt + "\"}}"));
  EXPECT_EQ(exchange.header("X-QV-App-Id"), "test-app");

  call(service(url(kRequestsPath), true));
  EXPECT_EQ(server_.count(kJwtPath), 1u);

  reject_ = true;
  const auto rejected = call(service(url(kRequestsPath), true));
  EXPECT_EQ(rejected.calls, 1);
  EXPECT_EQ(rejected.status(), 401);
  EXPECT_FALSE(rejected.error);
  EXPECT_EQ(server_.count(kJwtPath), 1u) << "a 401 is delivered, not retried";

  const auto after = call(service(url(kRequestsPath), true));
  EXPECT_EQ(server_.count(kJwtPath), 2u);
  EXPECT_EQ(*after.data, "{\"auth\":\"Bearer tok-2\"}");
}

struct ExchangeCase {
  const char* label;
  int exchangeStatus;
  long status;  // what every waiting call is answered
  const char* data;
  std::size_t requestsSent;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) {
  *os << c.label;
}

class SharedExchangeTest : public ProviderServiceTest,
                           public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(SharedExchangeTest, CallsWaitingForTheTokenShareOneExchangeAndItsOutcome) {
  const auto& c = GetParam();
  exchangeStatus_ = c.exchangeStatus;
  exchangeDelay_ = std::chrono::milliseconds(200);
  quorvel_->setIdentity(std::make_shared<AnonymousIdentity>("Ada", std::nullopt));
  std::vector<std::shared_ptr<Answer>> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(perform(service(url(kRequestsPath), true)));
  ASSERT_TRUE(waitForAll(answers));
  for (const auto& answer : answers) {
    EXPECT_EQ(answer->calls, 1);
    EXPECT_EQ(answer->status(), c.status);
    EXPECT_EQ(answer->data, c.data);
  }
  EXPECT_EQ(server_.count(kRequestsPath), c.requestsSent);
  ASSERT_EQ(server_.count(kAnonymousPath), 1u);
  const auto body = boost::json::parse(server_.seen(kAnonymousPath).at(0).body);
  const auto& identity = body.at("identity").as_object();
  EXPECT_EQ(identity.at("name"), "Ada");
  EXPECT_EQ(identity.at("guid").as_string().size(), 36u);
  EXPECT_FALSE(identity.contains("email"));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SharedExchangeTest,
    ::testing::Values(ExchangeCase{"Token", 200, 200, "{\"auth\":\"Bearer tok-1\"}", 4},
                      ExchangeCase{"Refused", 403, 403, "{\"error\":\"denied\"}", 0}),
    ::testing::PrintToStringParamName());

// Stores X-QV-Cache-Control as Cache-Control, as the support library's
// caching delegate does.
class RewritingTransformer final : public CachedHTTPURLResponseTransformer {
 public:
  CachedURLResponse transform(const CachedURLResponse& cached) const override {
    auto headers = cached.response().allHeaderFields();
    headers.insert_or_assign("Cache-Control", *cached.response().value("X-QV-Cache-Control"));
    const auto& original = cached.response();
    return {*HTTPURLResponse::make(original.url(), original.statusCode(), "1.1", headers),
            cached.data()};
  }
};

class RewritingDelegate final : public CachedHTTPURLResponseDelegate {
 public:
  std::shared_ptr<CachedHTTPURLResponseTransformer> transformer(
      const HTTPURLResponse& response) const override {
    ++asked;
    if (!response.value("X-QV-Cache-Control")) return nullptr;
    return std::make_shared<RewritingTransformer>();
  }
  mutable std::atomic<int> asked{0};
};

TEST_F(ProviderServiceTest, AFreshEntryAnswersWithoutNetwork) {
  int version = 0;
  server_.Get("/fresh", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "max-age=60");
    res.set_content("v" + std::to_string(++version), "application/json");
  });
  call(service(url("/fresh")));
  const auto hit = call(service(url("/fresh")));
  EXPECT_EQ(server_.count("/fresh"), 1u);
  EXPECT_EQ(hit.calls, 1);
  EXPECT_EQ(hit.status(), 200);
  EXPECT_EQ(*hit.data, "v1");
}

TEST_F(ProviderServiceTest, TheDelegatesTransformedCacheControlDecidesWhatIsStored) {
  server_.Get("/rewritten", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-QV-Cache-Control", "max-age=60");
    res.set_content("r", "application/json");
  });
  auto delegate = std::make_shared<RewritingDelegate>();
  const auto rewritten = [&] {
    return service(url("/rewritten"), false, HttpMethod::get, std::nullopt, {}, delegate);
  };
  call(rewritten());
  const auto stored = call(rewritten());
  EXPECT_EQ(server_.count("/rewritten"), 1u);
  EXPECT_EQ(stored.response->value("Cache-Control"), "max-age=60");
  EXPECT_EQ(delegate->asked, 1);
}

TEST_F(ProviderServiceTest, AStaleEntryIsRevalidatedAndA304AnsweredAsTheStored200) {
  server_.Get("/tagged", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("If-None-Match") == "\"e1\"") {
      res.status = 304;
      res.set_header("Cache-Control", "max-age=60");
      return;
    }
    res.set_header("ETag", "\"e1\"");
    res.set_header("Cache-Control", "no-cache");
    res.set_content("{\"body\":1}", "application/json");
  });
  call(service(url("/tagged")));
  const auto revalidated = call(service(url("/tagged")));
  ASSERT_EQ(server_.count("/tagged"), 2u);
  EXPECT_EQ(server_.seen("/tagged").at(1).header("If-None-Match"), "\"e1\"");
  EXPECT_EQ(revalidated.status(), 200);
  EXPECT_EQ(*revalidated.data, "{\"body\":1}");

  // The 304's max-age made the entry fresh again.
  call(service(url("/tagged")));
  EXPECT_EQ(server_.count("/tagged"), 2u);
}

TEST_F(ProviderServiceTest, AuthenticatedAnswersAreCachedPerIdentity) {
  server_.Get("/mine", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "private, max-age=60");
    res.set_content(req.get_header_value("Authorization"), "text/plain");
  });
  quorvel_->setIdentity(std::make_shared<JwtIdentity>(kJwt));
  EXPECT_EQ(*call(service(url("/mine"), true)).data, "Bearer tok-1");
  EXPECT_EQ(*call(service(url("/mine"), true)).data, "Bearer tok-1");
  EXPECT_EQ(server_.count("/mine"), 1u);

  quorvel_->setIdentity(std::make_shared<JwtIdentity>("eyJhbGciOiJub25lIn0.eyJzdWIiOiIyIn0."));
  EXPECT_EQ(*call(service(url("/mine"), true)).data, "Bearer tok-2");
  EXPECT_EQ(server_.count("/mine"), 2u);
}

TEST_F(ProviderServiceTest, ShutdownAnswersEveryCallInFlightOnceWithCancelled) {
  server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    res.set_content("late", "text/plain");
  });
  exchangeDelay_ = std::chrono::milliseconds(800);
  quorvel_->setIdentity(std::make_shared<JwtIdentity>(kJwt));
  std::vector<std::shared_ptr<Answer>> answers;
  for (int i = 0; i < 3; ++i) answers.push_back(perform(service(url("/slow"))));
  answers.push_back(perform(service(url(kRequestsPath), true)));  // waits for the exchange
  ASSERT_TRUE(waitFor([&] { return server_.count("/slow") == 3 && server_.count(kJwtPath) == 1; }));
  quorvel_->shutdown();
  answers.push_back(perform(service(url("/slow"))));
  EXPECT_TRUE(waitForAll(answers));
  loop_->runFor(std::chrono::milliseconds(50));
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& answer = *answers[i];
    EXPECT_EQ(answer.calls, 1);
    ASSERT_TRUE(answer.error) << answer.status() << " " << answer.data.value_or("-");
    EXPECT_EQ(answer.error->domain, "quorvel.transport");
    EXPECT_EQ(answer.error->code, -999);
  }
}

struct TransportCase {
  const char* name;
  const char* path;  // below the test server, or a whole URL when it has a scheme
  long code;
};

void PrintTo(const TransportCase& c, std::ostream* os) {
  *os << c.name;
}

// A time-out: HttpTransportTest.ATimeoutOnAKeptAliveConnectionReachesTheLoop.
class TransportErrorTest : public CoreTest, public ::testing::WithParamInterface<TransportCase> {
 protected:
  LoopbackServer server_;

  QuorvelOptions options() override {
    auto options = CoreTest::options();
    options.maxResponseBytes = 1024;
    return options;
  }
};

TEST_P(TransportErrorTest, MapsToTheTransportCode) {
  server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(4096, 'x'), "text/plain");
  });
  start(server_.url());
  const std::string path = GetParam().path;
  const auto answer =
      call(service(path.find("://") != std::string::npos ? path : server_.url() + path));
  EXPECT_EQ(answer.calls, 1);
  ASSERT_TRUE(answer.error);
  EXPECT_EQ(answer.error->domain, platform::TransportError::kDomain);
  EXPECT_EQ(answer.error->code, GetParam().code);
  EXPECT_FALSE(answer.response);
}

INSTANTIATE_TEST_SUITE_P(Errors, TransportErrorTest,
                         ::testing::Values(TransportCase{"refused", "http://127.0.0.1:1/x", -1004},
                                           TransportCase{"tooLarge", "/big", -1103},
                                           TransportCase{"badUrl", "not a url", -1000}),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace quorvel::testing
