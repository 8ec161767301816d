// Signing a tweet: the request the REST client makes for a status update
// (a form body of the text, cut to 140 characters, and the source), made and
// prepared with the program's consumer and a user's access token.

#include <benchmark/benchmark.h>

#include <string>

#include "Classes/Twitter/Libraries/OAMutableURLRequest.h"

namespace {

void BM_SignTweet(benchmark::State& state) {
    const hv::URL url = *hv::URL::create("https://api.twitter.com/1/statuses/update.json");
    const hv::OAConsumer consumer("Qw7TzR2kLp9XvN4bHd", "Vb3nK8sLq2Wd7FhJ5tRz9XcP4mG6yHa1eUo0iNkTr5E");
    const hv::OAToken token("370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb",
                            "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE");
    const std::string body =
        "status=%E2%99%AA%20I%27m%20listening%20to%20Sine%20Studies%20-%20Peer%20Tone%20Ensemble%20%28Colours%20of%"
        "20Noise%29%0Ahttp%3A%2F%2Fbit.ly%2F3xAmPl3&source=xttwitterengine";
    for (auto _ : state) {
        hv::OAMutableURLRequest request(url, consumer, token);
        request.setHTTPMethod("POST");
        request.setHTTPBody(body);
        request.prepare();
        benchmark::DoNotOptimize(request.signature().data());
    }
}

}  // namespace

BENCHMARK(BM_SignTweet)->Unit(benchmark::kMicrosecond);
