-- wrk's script for tools/measure_ranking_reads.sh: every connection asks for the ranking's first page, and the
-- summary is one line the wrapper reads (requests a second, the 99th percentile of latency, the failed requests).
wrk.path = "/api/ranking?limit=10"

function done(summary, latency, requests)
  local failed = summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status +
    summary.errors.timeout
  io.write(string.format("requests_per_second %.0f p99_ms %.2f p50_ms %.2f requests %d failed %d\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(99) / 1000, latency:percentile(50) / 1000,
    summary.requests, failed))
end
