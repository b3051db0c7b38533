-- wrk's script for tools/measure_ranking_reads.sh: every connection asks for the ranking's first page, and the
-- summary is one line the wrapper reads (requests a second, the 99th percentile of latency, the failed requests).
wrk.path = "/api/ranking?limit=10"

-- As behind the reverse proxy, which names each request's client: many players, a few requests each at once.
local sent = 0
function request()
  sent = sent + 1
  return wrk.format("GET", wrk.path, {["X-Real-IP"] = "10.1." .. (sent % 250) .. "." .. (math.floor(sent / 250) % 250)})
end

function done(summary, latency, requests)
  local failed = summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status +
    summary.errors.timeout
  io.write(string.format("requests_per_second %.0f p99_ms %.2f p50_ms %.2f requests %d failed %d\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(99) / 1000, latency:percentile(50) / 1000,
    summary.requests, failed))
end
