#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TriggerHandler2D.h"

namespace engine {
namespace {

// The world of one engine, held by the engine's context; its physics hook goes with it.
struct WorldSlot {
    std::unique_ptr<PhysicsWorld> world;
    ScopedFrameHook hook;  // goes before the world
};

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Box2D gives polygons a skin of this radius; boxes are shrunk by it so their edges sit on the node's.
constexpr float kSkin = b2_polygonRadius;
constexpr float kMinHalf = 0.001f;

bool TakesPart(const Collider2D& c) {
    const Node* n = c.GetNode();
    return n && !c.IsRemoved() && c.Enabled() && !n->IsDestroying() && n->ActiveInHierarchy();
}

}  // namespace

struct PhysicsWorld::Impl {
    // One Box2D body per collider, keyed by the collider; the weak reference tells a live
    // collider from a new one that reuses a freed address.
    struct Body {
        std::weak_ptr<Collider2D> collider;
        const Node* node = nullptr;  // compared only, never followed
        b2Body* body = nullptr;
        b2Fixture* fixture = nullptr;
        bool dynamic = false;
        bool trigger = true;
        Collider2D::Kind kind = Collider2D::Kind::Box;
        float hx = 0, hy = 0, radius = 0;
        b2Vec2 position{0, 0};
        float angle = 0;
        uint64_t seen = 0;
    };
    struct Event {
        std::weak_ptr<Collider2D> a, b;
        bool enter;
    };

    class Listener : public b2ContactListener {
    public:
        explicit Listener(Impl& impl) : _impl(impl) {}
        void BeginContact(b2Contact* c) override { Record(c, true); }
        void EndContact(b2Contact* c) override { Record(c, false); }

    private:
        void Record(b2Contact* c, bool enter) {
            auto* a = reinterpret_cast<Body*>(c->GetFixtureA()->GetUserData().pointer);
            auto* b = reinterpret_cast<Body*>(c->GetFixtureB()->GetUserData().pointer);
            if (a && b) _impl.events.push_back({a->collider, b->collider, enter});
        }
        Impl& _impl;
    };

    class Filter : public b2ContactFilter {
    public:
        bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
            auto* a = reinterpret_cast<Body*>(fa->GetUserData().pointer);
            auto* b = reinterpret_cast<Body*>(fb->GetUserData().pointer);
            if (!a || !b) return false;
            // Colliders of one node never touch each other, and a contact needs a trigger.
            if (a->node == b->node) return false;
            if (!a->trigger && !b->trigger) return false;
            return b2ContactFilter::ShouldCollide(fa, fb);
        }
    };

    Impl() : world(b2Vec2(0.0f, 0.0f)), listener(*this) {
        world.SetContactListener(&listener);
        world.SetContactFilter(&filter);
        world.SetAllowSleeping(false);
    }

    b2World world;
    Listener listener;
    Filter filter;
    std::unordered_map<const Collider2D*, std::unique_ptr<Body>> bodies;
    std::vector<Event> events;
    uint64_t stamp = 0;

    void Sync(Engine& engine);
    void Update(Body& b, Collider2D& c, bool isNew);
    void Destroy(Body& b);
    void Dispatch();
};

void PhysicsWorld::Impl::Destroy(Body& b) {
    // Touching contacts end here: the listener records their exits.
    if (b.body) world.DestroyBody(b.body);
    b.body = nullptr;
    b.fixture = nullptr;
}

void PhysicsWorld::Impl::Update(Body& b, Collider2D& c, bool isNew) {
    Node* node = c.GetNode();
    b.node = node;
    const Affine2 m = node->LocalToWorld();
    const Vec2 scale = m.ScaleFactors();
    const Vec2 centre = m.Apply(c.Offset());
    const b2Vec2 position(centre.x / kUnitsPerMetre, centre.y / kUnitsPerMetre);
    const float angle = m.RotationDegrees() * kDegToRad;
    const bool dynamic = node->GetComponent<Rigidbody2D>() != nullptr;

    float hx = 0, hy = 0, radius = 0;
    if (c.ShapeKind() == Collider2D::Kind::Box) {
        const Vec2 size = static_cast<BoxCollider2D&>(c).Size();
        hx = std::max(std::abs(size.x * scale.x) * 0.5f / kUnitsPerMetre - kSkin, kMinHalf);
        hy = std::max(std::abs(size.y * scale.y) * 0.5f / kUnitsPerMetre - kSkin, kMinHalf);
    } else {
        const float r = static_cast<CircleCollider2D&>(c).Radius();
        radius = std::max(std::abs(r) * std::max(scale.x, scale.y) / kUnitsPerMetre, kMinHalf);
    }

    if (isNew) {
        b2BodyDef def;
        def.type = dynamic ? b2_dynamicBody : b2_staticBody;
        def.position = position;
        def.angle = angle;
        def.gravityScale = 0.0f;
        def.allowSleep = false;
        def.awake = true;
        b.body = world.CreateBody(&def);
        b2FixtureDef fd;
        b2PolygonShape box;
        b2CircleShape circle;
        if (c.ShapeKind() == Collider2D::Kind::Box) {
            box.SetAsBox(hx, hy);
            fd.shape = &box;
        } else {
            circle.m_radius = radius;
            fd.shape = &circle;
        }
        // Sensors only: contacts are reported, bodies never push each other.
        fd.isSensor = true;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&b);
        b.trigger = c.IsTrigger();
        b.fixture = b.body->CreateFixture(&fd);
        b.dynamic = dynamic;
        b.kind = c.ShapeKind();
        b.hx = hx;
        b.hy = hy;
        b.radius = radius;
        b.position = position;
        b.angle = angle;
        return;
    }

    bool moved = !(position == b.position) || angle != b.angle;
    if (dynamic != b.dynamic) {
        // Changing the type ends every contact of the body (their exits are recorded).
        b.body->SetType(dynamic ? b2_dynamicBody : b2_staticBody);
        b.dynamic = dynamic;
        if (dynamic) {
            b.body->SetGravityScale(0.0f);
            b.body->SetSleepingAllowed(false);
        }
        moved = true;  // a transform update makes this step look for the new contacts
    }
    if (c.IsTrigger() != b.trigger) {
        b.trigger = c.IsTrigger();
        b.fixture->Refilter();
        moved = true;
    }
    // Resized in place so that a contact that goes on is not reported as a new one.
    if (b.kind == Collider2D::Kind::Box && (hx != b.hx || hy != b.hy)) {
        static_cast<b2PolygonShape*>(b.fixture->GetShape())->SetAsBox(hx, hy);
        b.hx = hx;
        b.hy = hy;
        moved = true;
    } else if (b.kind == Collider2D::Kind::Circle && radius != b.radius) {
        b.fixture->GetShape()->m_radius = radius;
        b.radius = radius;
        moved = true;
    }
    if (moved) {
        b.body->SetTransform(position, angle);
        b.position = position;
        b.angle = angle;
    }
    if (dynamic) b.body->SetAwake(true);
}

void PhysicsWorld::Impl::Sync(Engine& engine) {
    ++stamp;
    engine.ForEachComponent([&](Component& comp) {
        auto* c = dynamic_cast<Collider2D*>(&comp);
        if (!c || !TakesPart(*c)) return;
        auto it = bodies.find(c);
        if (it != bodies.end() && it->second->collider.lock().get() != c) {
            Destroy(*it->second);
            bodies.erase(it);
            it = bodies.end();
        }
        const bool isNew = it == bodies.end();
        if (isNew) {
            auto b = std::make_unique<Body>();
            b->collider = std::static_pointer_cast<Collider2D>(c->shared_from_this());
            it = bodies.emplace(c, std::move(b)).first;
        }
        Update(*it->second, *c, isNew);
        it->second->seen = stamp;
    });
    // Colliders that went (destroyed, removed, hidden, disabled) leave the world with their contacts.
    for (auto it = bodies.begin(); it != bodies.end();) {
        if (it->second->seen != stamp) {
            Destroy(*it->second);
            it = bodies.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// Whether the components of this node may hear a contact now.
bool Listening(const Node* n) { return n && !n->IsDestroying() && n->ActiveInHierarchy(); }

void Tell(const std::shared_ptr<Collider2D>& self, const std::shared_ptr<Collider2D>& other, bool enter) {
    Node* node = self->GetNode();
    if (!Listening(node)) return;
    // A snapshot: a handler may add or remove components; removed ones hear no more.
    const auto components = node->Components();
    for (const auto& comp : components) {
        if (comp->IsRemoved() || !Listening(node)) continue;
        auto* handler = dynamic_cast<ITriggerHandler2D*>(comp.get());
        if (!handler) continue;
        if (enter) {
            if (other->IsRemoved()) return;
            handler->OnTriggerEnter2D(*other);
        } else {
            handler->OnTriggerExit2D(*other);
        }
    }
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
    // Events hold checked references: a handler may destroy colliders and nodes of later events.
    auto pending = std::move(events);
    events.clear();
    for (auto& e : pending) {
        auto a = e.a.lock();
        auto b = e.b.lock();
        // A collider that no longer exists takes its contacts with it.
        if (!a || !b) continue;
        if (e.enter && (a->IsRemoved() || b->IsRemoved())) continue;
        Tell(a, b, e.enter);
        Tell(b, a, e.enter);
    }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : _engine(&engine), _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Install(Engine& engine) {
    WorldSlot& slot = engine.Services().Get<WorldSlot>();
    if (slot.world) return *slot.world;
    slot.world.reset(new PhysicsWorld(engine));
    PhysicsWorld* world = slot.world.get();
    slot.hook = ScopedFrameHook(engine, FrameStep::Physics, [world] { world->Step(Time::deltaTime()); });
    return *world;
}

void PhysicsWorld::Step(float dt) {
    _impl->Sync(*_engine);
    _impl->world.Step(std::max(dt, 0.0f), 1, 1);
    _impl->Dispatch();
}

size_t PhysicsWorld::BodyCount() const { return _impl->bodies.size(); }

size_t PhysicsWorld::TouchingCount() const {
    size_t n = 0;
    for (const b2Contact* c = std::as_const(_impl->world).GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++n;
    return n;
}

}  // namespace engine
