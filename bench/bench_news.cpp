// Link previews read from large pages (eight may run at once, none may hold the window up: under 10 ms a
// page) and the parse of a long feed.
#include "logic/link_preview.h"
#include "logic/news_feed_parser.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPageBytes = 2 * 1024 * 1024;

// An article page of about 2 MiB: meta tags in the head, then paragraphs with links and attributes.
QByteArray articlePage(bool withMetaTags) {
    QByteArray page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Article</title>"
        "<meta name=\"viewport\" content=\"width=device-width\">";
    if (withMetaTags) {
        page +=
            "<meta property=\"og:title\" content=\"A headline &amp; more\">"
            "<meta property=\"og:image\" content=\"https://img.example/p.jpg?w=1200&amp;h=630\">"
            "<meta property=\"og:description\" content=\"What happened, in two lines.\">";
    }
    page += "</head><body>";
    const QByteArray paragraph =
        "<p class=\"body-text\" data-id=\"42\">Lorem ipsum dolor sit amet, <a "
        "href=\"/link?a=1&amp;b=2\">consectetur"
        "</a> adipiscing elit; 日本語の文章も混ざる。<meta itemprop=\"position\" content=\"1\"></p>\n";
    while (page.size() < kPageBytes) {
        page += paragraph;
    }
    return page + "</body></html>";
}

void BM_LinkPreview_ArticlePage(benchmark::State& state) {
    const QByteArray page = articlePage(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(extractLinkPreview(page));
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_LinkPreview_ArticlePage)->Unit(benchmark::kMillisecond);

// The worst case: every pattern searches the whole page and finds nothing.
void BM_LinkPreview_PageWithoutMetaTags(benchmark::State& state) {
    const QByteArray page = articlePage(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(extractLinkPreview(page));
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_LinkPreview_PageWithoutMetaTags)->Unit(benchmark::kMillisecond);

// Pages written against the meta-tag reading: one endless tag, tags at the length and repeat limits,
// tags of many short repeats, and short tags with unquoted attributes before a single quote at the
// page's end (a value that opened in any of them could run up to that quote); the last again with a
// title first and the other three tags named in every one (all four are looked for to the end).
QByteArray hostilePage(int shape) {
    QByteArray start;
    QByteArray tag;
    QByteArray end;
    switch (shape) {
        case 0:
            tag = "<meta property=\"og:title\" ";
            break;
        case 1:
            tag = "<meta " + QByteArray("property=\"og:title\" content ").repeated(8) +
                  QByteArray(7600, 'a') + ">";
            break;
        case 2:
            tag = "<meta " + QByteArray("property=\"og:title\"          ").repeated(8) +
                  QByteArray("content=\"ccccc").repeated(8) + ">";
            break;
        case 3:
            tag = "<meta property=og:title content=x>";
            end = "\"";
            break;
        default:
            start = "<meta property=\"og:title\" content=\"Title\">";
            tag = "<meta property=og:description name=description property=og:image content=x>";
            end = "\"";
            break;
    }
    return start + tag.repeated(kPageBytes / tag.size()) + end;
}

void BM_LinkPreview_HostilePage(benchmark::State& state) {
    const QByteArray page = hostilePage(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(extractLinkPreview(page));
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_LinkPreview_HostilePage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_NewsFeed_200Items(benchmark::State& state) {
    QByteArray feed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Feed</title>";
    for (int i = 0; i < 200; ++i) {
        feed += "<item><title><![CDATA[ Headline number " + QByteArray::number(i) +
                " - Publisher ]]></title><link>https://news.example/articles/" + QByteArray::number(i) +
                "?oc=5</link><guid isPermaLink=\"false\">" + QByteArray::number(i) +
                "</guid><pubDate>Sat, 12 Dec 2026 23:15:00 GMT</pubDate><description>&lt;a href=\"x\"&gt;"
                "Summary&lt;/a&gt;</description><source "
                "url=\"https://publisher.example\">Publisher</source></item>";
    }
    feed += "</channel></rss>";
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseNewsFeed(feed, 200));
    }
    state.SetBytesProcessed(state.iterations() * feed.size());
}
BENCHMARK(BM_NewsFeed_200Items)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
