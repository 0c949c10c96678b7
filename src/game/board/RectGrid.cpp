/*
 * Turns a row and column count into cell objects under the board, and answers lookups on them by
 * key. Load supplies the template path that Awake resolves, and without that template InitCells
 * builds nothing. A rebuild sets rows and cols, then runs ClearGrid and InitCells in that order.
 * InitCells fills rectgrid, passes it to the match driver and, for offline play, starts the match.
 * Neighbour and range queries all go through CellAt, while LateUpdate adjusts the camera
 * independently of the cells.
 */
#include "game/board/RectGrid.hpp"

#include <algorithm>
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/device/Device.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Camera.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/Cell.hpp"
#include "game/board/PlayingController.hpp"

namespace game {

engine::Ref<RectGrid> RectGrid::inst;

namespace {

// Awake fills inst only when it is empty, so this callback empties it to let a later grid
// register.
const bool kRegistered = engine::ProcessState::Register("game.RectGrid", [] { RectGrid::inst = nullptr; });

// The visible width is fixed at 2 * horizontalResolution / 280 scene units in every view.
constexpr float kZoomDivisor = 280.f;

std::string CellName(int col, int row) { return "Cell[" + std::to_string(col) + "," + std::to_string(row) + "]"; }

}  // namespace

void RectGrid::Load(const engine::PropertyBag& bag) {
  bag.Read("gridSize", gridSize);
  bag.Read("cellSprite", cellTemplatePath_);
  bag.Read("cellSpacing", cellSpacing);
  bag.Read("horizontalResolution", horizontalResolution);
  bag.Read("rows", rows);
  bag.Read("cols", cols);
}

void RectGrid::Awake() {
  (void)kRegistered;
  if (!inst) inst = this;
  if (auto* engine = engine::Engine::Current()) cellSprite = engine->GetResources().LoadTemplate(cellTemplatePath_);
  if (!cellSprite) engine::Log::Debug("RectGrid: cell template \"" + cellTemplatePath_ + "\" missing; boards stay empty");
}

void RectGrid::OnDestroy() {
  // The cells die with the board object; the driver's maps must not outlive them as dangling keys.
  if (auto* driver = PlayingController::instance.Get()) {
    driver->allCells.Clear();
    driver->emptyCells.Clear();
    driver->filledCells.Clear();
  }
}

void RectGrid::GenrateBoard(int r, int c) {
  rows = r;
  cols = c;
  ClearGrid();
  InitCells();
}

void RectGrid::ClearGrid() {
  auto& scene = engine::Engine::Current()->GetScene();
  // The objects are destroyed while the map still refers to them; entries whose cell is already
  // gone are skipped.
  for (const auto& [key, cell] : rectgrid)
    if (Cell* alive = cell.Get()) scene.DestroyImmediate(&alive->Owner());
  rectgrid.Clear();
  if (auto* driver = PlayingController::instance.Get()) driver->OnBoardCleared();
}

void RectGrid::InitCells() {
  // This also keeps a zero column count out of the divisions below.
  if (rows <= 0 || cols <= 0) {
    engine::Log::Debug("RectGrid: board of " + std::to_string(cols) + " x " + std::to_string(rows) + " not built");
    return;
  }
  if (!cellSprite) {
    engine::Log::Debug("RectGrid: board not built: no cell template \"" + cellTemplatePath_ + "\"");
    return;
  }
  auto& scene = engine::Engine::Current()->GetScene();

  // The one-unit fallback keeps the scale division below away from a zero sprite size.
  engine::Vec2 spriteSize{1.f, 1.f};
  const auto* renderer = cellSprite->GetComponent<engine::SpriteRenderer>();
  if (const engine::Sprite* sprite = renderer ? renderer->GetSprite() : nullptr;
      sprite && sprite->Size().x > 0.f && sprite->Size().y > 0.f) {
    spriteSize = sprite->Size();
  } else {
    engine::Log::Debug("RectGrid: the cell template has no sprite; cells are sized as one unit");
  }

  // Both axes divide by the column count: boards are square.
  cellSize = {gridSize.x / static_cast<float>(cols), gridSize.y / static_cast<float>(cols)};
  cellScale = {cellSize.x / spriteSize.x, cellSize.y / spriteSize.y};
  // The offset is the centre of cell 0 relative to the board. With gridSize 7.7 and 7 columns,
  // cells are 1.1 wide and the offset is 0.55 - 3.85 = -3.3, so column 6 is at 3.3. Spacing 1.02
  // moves that to 3.366 for a board at x 0.
  gridOffset = cellSize * 0.5f - gridSize * 0.5f;

  const engine::Vec3 board = OwnerTransform().Position();
  // With a board scale of 2, a cell scale of 0.5 becomes a local scale of 0.25. A zero board scale
  // skips the division.
  const engine::Vec3 boardScale = OwnerTransform().LossyScale();
  // The copy is made in world units and then hung under the board, keeping its world size.
  const engine::Vec3 localScale{boardScale.x != 0.f ? cellScale.x / boardScale.x : cellScale.x,
                                boardScale.y != 0.f ? cellScale.y / boardScale.y : cellScale.y, 1.f};

  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      // The spacing factor scales the whole expression, the board's position included.
      const engine::Vec3 position{cellSpacing * (cellSize.x * static_cast<float>(col) + gridOffset.x + board.x),
                                  cellSpacing * (cellSize.y * static_cast<float>(row) + gridOffset.y + board.y), 0.f};
      engine::GameObject* copy = scene.Instantiate(*cellSprite, &Owner());
      if (!copy) continue;
      copy->SetName(CellName(col, row));
      copy->transform.localRotation = 0.f;
      copy->transform.localScale = localScale;
      copy->transform.SetPosition(position);
      copy->SetTag(std::string(AllTags::EmptyCell));
      Cell* cell = copy->GetComponent<Cell>();
      if (!cell) cell = copy->AddComponent<Cell>();
      // The index is set before Key() is read, because CellAt later searches by the text of an
      // index.
      cell->index = {col, row};
      cell->celltype.clear();
      rectgrid.Add(cell->Key(), cell);
    }
  }

  if (auto* driver = PlayingController::instance.Get()) {
    // A new board starts with every cell empty, so both maps get the full set. filledCells is not
    // assigned here and relies on ClearGrid having emptied it.
    driver->allCells = rectgrid;
    driver->emptyCells = rectgrid;
  }
  // Runs after the driver has its maps, since this call leads into SetOnStart.
  if (PlayingController::isComputer || PlayingController::isLocalPlayer) SetIntitalGameControl();
}

void RectGrid::SetIntitalGameControl() {
  PlayingController::isBoardIntialized = true;
  PlayingController::currentPlayer = std::string(AllTags::PlayerOne);
  if (auto* driver = PlayingController::instance.Get()) {
    driver->SetOnStart();
  } else {
    engine::Log::Debug("RectGrid: no match driver to start the match");
  }
}

Cell* RectGrid::CellAt(CubeIndex index) const { return rectgrid.Find(index.ToString()); }

std::vector<Cell*> RectGrid::NeighboursOf(CubeIndex index) const {
  std::vector<Cell*> out;
  // An index off the board gets no neighbours, even if it touches the edge: (-1,0) returns nothing
  // although (0,0) is beside it. A corner such as (0,0) on a 3 by 3 board gives (0,1), (1,0),
  // (1,1).
  if (!CellAt(index)) return out;
  for (CubeIndex d : directions)
    if (Cell* next = CellAt(index + d)) out.push_back(next);
  return out;
}

std::vector<Cell*> RectGrid::Neighbours(const Cell& cell) const { return NeighboursOf(cell.index); }

std::vector<Cell*> RectGrid::Neighbours(CubeIndex index) const { return NeighboursOf(index); }

CellMap RectGrid::NeighboursCell(const Cell& center) const {
  CellMap out;
  for (Cell* next : NeighboursOf(center.index)) out.Add(next->Key(), next);
  return out;
}

std::vector<Cell*> RectGrid::CellInRange(const Cell& center, int range) const {
  std::vector<Cell*> out;
  for (int dx = -range; dx <= range; ++dx) {
    // These limits cut two opposite corners off the square. Range 1 gives seven offsets, the
    // centre included, but not (1,1) or (-1,-1), so the result differs from the eight-way
    // neighbours. A negative range gives none.
    const int low = std::max(-range, -dx - range);
    const int high = std::min(range, range - dx);
    for (int dy = low; dy <= high; ++dy)
      if (Cell* cell = CellAt(center.index + CubeIndex{dx, dy})) out.push_back(cell);
  }
  return out;
}

CellMap RectGrid::CellInRangeDict(const Cell& center, int range) const {
  CellMap out;
  for (Cell* cell : CellInRange(center, range)) out.Add(cell->Key(), cell);
  return out;
}

float RectGrid::CameraSizeFor(engine::Vec2 view) const {
  // Zero means no usable size, and LateUpdate then leaves the camera as it is.
  if (view.x <= 0.f || view.y <= 0.f) return 0.f;
  const float aspect = view.x / view.y;
  // A 1280 by 720 view at the default resolution gives 720 / 280, about 2.57; any view of the same
  // aspect gives the same size.
  return horizontalResolution / aspect / kZoomDivisor;
}

void RectGrid::LateUpdate() {
  auto* engine = engine::Engine::Current();
  engine::Camera* camera = engine::Camera::Main(engine->GetScene());
  if (!camera) return;
  // The aspect is the camera's own rectangle's, not the window's: on a wide window the world sits
  // between the same bars as the interface.
  const engine::Rect view = camera->ViewRect(engine->GetDevice().ScreenSize());
  const float size = CameraSizeFor({view.width, view.height});
  if (size > 0.f) camera->orthographicSize = size;
}

}  // namespace game
