// The per-vertex maths: the vertex-cache transforms over a full model's worth
// of vertices, in the play mode the game draws in, and the vector product the
// view planes, lights and particles run. Goal: a projecting transform under
// 20 ns a vertex, so the largest model (4096 vertices) costs under 80 us.
#include <benchmark/benchmark.h>

#include <cfenv>

#include "core/fastmaths.h"
#include "core/maths.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/transforms.h"

namespace {

FloatMatrix ModelMatrix;

void SetUpView() {
  SetFpuTruncateMode();
  ViewSize = 1.0f;
  BuildReciprocalTable();
  FocalLength = 1152.0f;
  ScreenCentreX = 320.0f;
  ScreenCentreY = 240.0f;
  SnapCentreX = 320.0f + 1048576.0f;
  SnapCentreY = 240.0f + 1048576.0f;
  // Any rotation will do; the sine table is left empty, so build one by hand.
  ModelMatrix = FloatMatrix{{0.8f, 0.0f, -0.6f, 0.36f, 0.8f, 0.48f, 0.48f, -0.6f, 0.64f}};
  CurrentMatrix = &ModelMatrix;
  CurrentTranslationX = 100.0f;
  CurrentTranslationY = -50.0f;
  CurrentTranslationZ = 3000.0f;
}

void FillModel() {
  for (int i = 0; i < VERTEX_CACHE_SIZE; i++) {
    CacheVertex& v = VertexCache[i];
    v.x = static_cast<float>((i * 37) % 800 - 400);
    v.y = static_cast<float>((i * 91) % 600 - 300);
    v.z = static_cast<float>((i * 53) % 1000 - 500);
  }
}

template <void (*Transform)(CacheVertex*)>
void BM_Transform(benchmark::State& state) {
  SetUpView();
  for (auto _ : state) {
    state.PauseTiming();
    FillModel();
    VertexCacheStamp++;
    state.ResumeTiming();
    for (CacheVertex& v : VertexCache) Transform(&v);
    benchmark::ClobberMemory();
  }
  RestoreFpuMode();
  state.SetItemsProcessed(state.iterations() * VERTEX_CACHE_SIZE);
}

void BM_MultiplyVectorMatrix(benchmark::State& state) {
  SetUpView();
  FloatVector points[1024];
  for (int i = 0; i < 1024; i++) points[i] = {static_cast<float>(i), static_cast<float>(-i), 7.0f, 0.0f};
  for (auto _ : state) {
    for (FloatVector& p : points) MultiplyVectorMatrix(&p);
    benchmark::ClobberMemory();
  }
  RestoreFpuMode();
  state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_ComputeAtan2(benchmark::State& state) {
  int32_t a = 1, b = -70000, sum = 0;
  for (auto _ : state) {
    sum += ComputeAtan2(a, b);
    a = a * 1103515245 + 12345;  // wraps (-fwrapv): a spread of directions
    b ^= a >> 12;
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_Transform<TransformCacheVertex>)->Name("TransformCacheVertex");
BENCHMARK(BM_Transform<TransformProjectCacheVertex>)->Name("TransformProjectCacheVertex");
BENCHMARK(BM_Transform<TransformProjectCacheVertexUnbiased>)->Name("TransformProjectCacheVertexUnbiased");
BENCHMARK(BM_Transform<TransformProjectCacheVertexTransposed>)->Name("TransformProjectCacheVertexTransposed");
BENCHMARK(BM_MultiplyVectorMatrix);
BENCHMARK(BM_ComputeAtan2);

BENCHMARK_MAIN();
