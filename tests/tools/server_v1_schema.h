/*
 * Holds one SQL script that lays out an older store, marked format zentrova-docstore-server-1 and
 * access zentrova-access-1, so tests can load it and check that setup brings it forward. The
 * script creates the document tables, the two group roles, the account, business, member and grant
 * tables, and path-parsing functions. It also adds row-level security policies on docs, a reader
 * for the stored document encoding, triggers that follow business and member documents, and the
 * account and sign-in functions.
 */
#pragma once

// A shop's server as the previous version of server-init left it: the store's tables in
// their first format and the first version of the accounts and access rules.
namespace zentrova::testing {

// Run by the upgrade test as administrator. Access turns on session_user. Owners reach documents
// of businesses they own in zentrova_business. Staff reach business|branch keys granted through
// zentrova_grant for active memberships of accounts that are not disabled. The device role reads
// only the shared root collections. Inserting a business root claims it in the BEFORE trigger,
// which is why the ownership functions are volatile: the policy check in the same statement must
// see that claim. Each account is a login role named from a SHA-256 of the database and address,
// and zentrova_sync_login switches LOGIN on and off.
inline constexpr const char* kServerV1Sql = R"SQL(

CREATE TABLE docstore_meta(key text PRIMARY KEY, value text NOT NULL);
CREATE TABLE docstore_head(one boolean PRIMARY KEY DEFAULT true CHECK (one), seq bigint NOT NULL,
                           micros bigint NOT NULL);
INSERT INTO docstore_head VALUES (true, 0, 0);
CREATE TABLE docs(h bytea PRIMARY KEY, coll bytea NOT NULL, coll_id bytea NOT NULL, parent bytea NOT NULL,
                  id bytea NOT NULL, data bytea, version bigint NOT NULL);
CREATE INDEX docs_coll ON docs(coll);
CREATE INDEX docs_coll_id ON docs(coll_id);
CREATE INDEX docs_version ON docs(version);
CREATE INDEX docs_deleted ON docs(version) WHERE data IS NULL;
INSERT INTO docstore_meta VALUES ('format', 'zentrova-docstore-server-1');

DO $$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zentrova_member') THEN
    CREATE ROLE zentrova_member NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zentrova_device') THEN
    CREATE ROLE zentrova_device NOLOGIN;
  END IF;
END $$;

CREATE TABLE zentrova_account(
  uid text PRIMARY KEY,
  email text NOT NULL UNIQUE,
  -- The business a staff account was made for (its address names it); null for owners.
  staff_business text,
  disabled boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now(),
  last_sign_in timestamptz);
CREATE TABLE zentrova_business(
  id text PRIMARY KEY,
  owner text NOT NULL REFERENCES zentrova_account(uid) ON DELETE CASCADE);
CREATE INDEX zentrova_business_owner ON zentrova_business(owner);
CREATE TABLE zentrova_member(
  business text NOT NULL REFERENCES zentrova_business(id) ON DELETE CASCADE,
  uid text NOT NULL REFERENCES zentrova_account(uid) ON DELETE CASCADE,
  active boolean NOT NULL,
  permissions text[] NOT NULL,
  PRIMARY KEY (business, uid));
CREATE INDEX zentrova_member_uid ON zentrova_member(uid);
CREATE TABLE zentrova_sign_in_failure(email text NOT NULL, at timestamptz NOT NULL);
CREATE INDEX zentrova_sign_in_failure_email ON zentrova_sign_in_failure(email, at);
CREATE TABLE zentrova_sign_in_lock(email text PRIMARY KEY, until timestamptz NOT NULL);
-- Accounts that read the maker's feedback inbox (filled by the operator).
CREATE TABLE zentrova_admin(uid text PRIMARY KEY REFERENCES zentrova_account(uid) ON DELETE CASCADE);

-- What each staff permission opens, per branch of a business ("*": every active member).
CREATE TABLE zentrova_grant(
  permission text NOT NULL, branch text NOT NULL,
  can_read boolean NOT NULL, can_write boolean NOT NULL, can_delete boolean NOT NULL,
  PRIMARY KEY (permission, branch));
INSERT INTO zentrova_grant VALUES
  ('*', 'settings/business', true, false, false),
  ('*', 'settings/trash', true, false, false),
  ('*', 'settings/counters', true, false, false),
  ('*', 'notifications', true, true, false),
  ('*', 'bankAccounts', true, false, false),
  ('*', 'vatRatePresets', true, false, false),
  ('*', 'whatsappTemplates', true, false, false),
  ('customers', 'customers', true, true, false),
  ('customers', 'customers/transactions', true, true, true),
  ('customers', 'customers/trash', true, true, false),
  ('customers', 'settings/counters', true, true, false),
  ('customers', 'products', true, false, false),
  ('debts', 'customers', true, true, false),
  ('debts', 'customers/transactions', true, true, true),
  ('debts', 'customers/trash', true, true, false),
  ('debts', 'products', true, true, false),
  ('debts', 'settings/counters', true, true, false),
  ('payments', 'customers', true, true, false),
  ('payments', 'customers/transactions', true, true, true),
  ('payments', 'customers/trash', true, true, false),
  ('payments', 'settings/counters', true, true, false),
  ('sales', 'sales', true, true, false),
  ('sales', 'products', true, true, false),
  ('sales', 'customers', true, false, false),
  ('sales', 'settings/counters', true, true, false),
  ('products', 'products', true, true, false),
  ('products', 'settings/counters', true, true, false),
  ('stock', 'products', true, true, false),
  ('quotes', 'quotes', true, true, false),
  ('quotes', 'counters/quotes', true, true, false),
  ('quotes', 'customers', true, false, false),
  ('quotes', 'products', true, true, false),
  ('quotes', 'sales', true, true, false),
  ('quotes', 'settings/counters', true, true, false),
  ('expenses', 'expenses', true, true, false),
  ('reports', 'customers', true, false, false),
  ('reports', 'customers/transactions', true, false, false),
  ('reports', 'products', true, false, false),
  ('reports', 'sales', true, false, false),
  ('reports', 'expenses', true, false, false),
  ('reports', 'quotes', true, false, false),
  ('dashboard', 'customers', true, false, false),
  ('dashboard', 'customers/transactions', true, false, false),
  ('dashboard', 'products', true, false, false),
  ('dashboard', 'sales', true, false, false),
  ('dashboard', 'expenses', true, false, false),
  ('dashboard', 'quotes', true, false, false);

-- Paths. `parent` is the collection path of a row, `id` its document id.
CREATE FUNCTION zentrova_path_parts(parent bytea) RETURNS text[] LANGUAGE sql IMMUTABLE AS
$$ SELECT string_to_array(convert_from(parent, 'UTF8'), '/') $$;

-- The business a document belongs to: its own under businesses/{id}, the directory entry's
-- and a membership's id.
CREATE FUNCTION zentrova_doc_business(parent bytea, id bytea) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN parent = '\x627573696e6573736573'::bytea THEN convert_from(id, 'UTF8')
    WHEN substring(parent FROM 1 FOR 11) = '\x627573696e65737365732f'::bytea THEN (zentrova_path_parts(parent))[2]
    WHEN parent = convert_to('businessDirectory', 'UTF8') THEN convert_from(id, 'UTF8')
    WHEN (zentrova_path_parts(parent))[1] = 'userBusinesses' AND (zentrova_path_parts(parent))[3] = 'memberships'
         AND cardinality(zentrova_path_parts(parent)) = 3 THEN convert_from(id, 'UTF8')
  END $$;

-- "business|branch" of a document under businesses/{id}: the collection ids below the
-- business ("customers/transactions"), and for settings, counters and members the document id
-- too ("settings/counters", "members/{uid}").
CREATE FUNCTION zentrova_doc_key(parent bytea, id bytea) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN (zentrova_path_parts(parent))[1] <> 'businesses' OR cardinality(zentrova_path_parts(parent)) < 3 THEN NULL
    WHEN cardinality(zentrova_path_parts(parent)) = 3
         AND (zentrova_path_parts(parent))[3] IN ('settings', 'counters', 'members')
      THEN (zentrova_path_parts(parent))[2] || '|' || (zentrova_path_parts(parent))[3] || '/' || convert_from(id, 'UTF8')
    WHEN cardinality(zentrova_path_parts(parent)) = 3
      THEN (zentrova_path_parts(parent))[2] || '|' || (zentrova_path_parts(parent))[3]
    WHEN cardinality(zentrova_path_parts(parent)) = 5
      THEN (zentrova_path_parts(parent))[2] || '|' || (zentrova_path_parts(parent))[3] || '/' || (zentrova_path_parts(parent))[5]
  END $$;

-- The account whose own folder a document is in (userBusinesses/{uid}/…).
CREATE FUNCTION zentrova_doc_user(parent bytea) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN (zentrova_path_parts(parent))[1] = 'userBusinesses' THEN (zentrova_path_parts(parent))[2] END $$;

-- Root collections shared by every account.
CREATE FUNCTION zentrova_doc_shared(parent bytea, op text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE convert_from(parent, 'UTF8')
    WHEN 'businessDirectory' THEN op = 'read'
    WHEN 'barcodeCatalog' THEN op IN ('read', 'write')
    WHEN 'account_deletion_requests' THEN op = 'write'
    ELSE false
  END $$;

-- What the caller may reach. SECURITY DEFINER: the tables behind them are not the caller's.
-- Volatile: it must see the claim the trigger made earlier in the same statement.
CREATE FUNCTION zentrova_owned_businesses() RETURNS text[] LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
  SELECT coalesce(array_agg(id), '{}') FROM zentrova_business WHERE owner = session_user $$;

CREATE FUNCTION zentrova_staff_keys(op text) RETURNS text[] LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
  SELECT coalesce(array_agg(DISTINCT k), '{}') FROM (
    SELECT m.business || '|' || g.branch AS k
      FROM zentrova_member m JOIN zentrova_account a ON a.uid = m.uid AND NOT a.disabled
      JOIN zentrova_grant g ON g.permission = '*' OR g.permission = ANY (m.permissions)
     WHERE m.uid = session_user AND m.active
       AND CASE op WHEN 'read' THEN g.can_read WHEN 'write' THEN g.can_write ELSE g.can_delete END
    UNION ALL
    SELECT m.business || '|members/' || m.uid
      FROM zentrova_member m JOIN zentrova_account a ON a.uid = m.uid AND NOT a.disabled
     WHERE m.uid = session_user AND m.active AND op IN ('read', 'write')) keys $$;

-- Per row and volatile, for business roots only: a claim made by the trigger a moment ago in
-- this very statement is seen.
CREATE FUNCTION zentrova_owns_now(business text) RETURNS boolean LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
  SELECT EXISTS (SELECT FROM zentrova_business WHERE id = business AND owner = session_user) $$;

CREATE FUNCTION zentrova_is_admin() RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
  SELECT EXISTS (SELECT FROM zentrova_admin WHERE uid = session_user) $$;

ALTER TABLE docs ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON docstore_meta TO zentrova_member, zentrova_device;
GRANT SELECT ON docstore_head TO zentrova_member, zentrova_device;
GRANT UPDATE ON docstore_head TO zentrova_member;
GRANT SELECT, INSERT, UPDATE, DELETE ON docs TO zentrova_member;
-- Any device's commit may prune old deletion rows and note how far it pruned; nothing else of
-- the store's own records is a member's to change.
ALTER TABLE docstore_meta ENABLE ROW LEVEL SECURITY;
GRANT INSERT, UPDATE ON docstore_meta TO zentrova_member;
CREATE POLICY meta_read ON docstore_meta FOR SELECT USING (true);
CREATE POLICY meta_pruned_insert ON docstore_meta FOR INSERT TO zentrova_member WITH CHECK (key = 'pruned');
CREATE POLICY meta_pruned_update ON docstore_meta FOR UPDATE TO zentrova_member
  USING (key = 'pruned') WITH CHECK (key = 'pruned');
CREATE POLICY docs_member_prune ON docs FOR DELETE TO zentrova_member USING (data IS NULL);
GRANT SELECT ON docs TO zentrova_device;

CREATE POLICY docs_device_read ON docs FOR SELECT TO zentrova_device
  USING (zentrova_doc_shared(parent, 'read'));
CREATE POLICY docs_member_read ON docs FOR SELECT TO zentrova_member USING (
  zentrova_doc_business(parent, id) = ANY ((SELECT zentrova_owned_businesses())::text[])
  OR zentrova_doc_key(parent, id) = ANY ((SELECT zentrova_staff_keys('read'))::text[])
  OR zentrova_doc_user(parent) = session_user
  OR zentrova_doc_shared(parent, 'read')
  OR (parent = convert_to('platform_feedback', 'UTF8') AND (SELECT zentrova_is_admin()))
  OR (parent = '\x627573696e6573736573'::bytea AND zentrova_owns_now(convert_from(id, 'UTF8'))));
CREATE POLICY docs_member_insert ON docs FOR INSERT TO zentrova_member WITH CHECK (
  -- A business root or directory entry: the claim trigger has made sure it is the writer's.
  (parent IN ('\x627573696e6573736573'::bytea, convert_to('businessDirectory', 'UTF8')) AND data IS NOT NULL) OR
  zentrova_doc_business(parent, id) = ANY ((SELECT zentrova_owned_businesses())::text[])
  OR (data IS NOT NULL AND zentrova_doc_key(parent, id) = ANY ((SELECT zentrova_staff_keys('write'))::text[]))
  -- A deletion is an upsert too: its proposed row is checked here first.
  OR (data IS NULL AND zentrova_doc_key(parent, id) = ANY ((SELECT zentrova_staff_keys('delete'))::text[]))
  OR (data IS NOT NULL AND zentrova_doc_shared(parent, 'write')));
CREATE POLICY docs_member_update ON docs FOR UPDATE TO zentrova_member USING (
  zentrova_doc_business(parent, id) = ANY ((SELECT zentrova_owned_businesses())::text[])
  OR zentrova_doc_key(parent, id) = ANY ((SELECT zentrova_staff_keys('write'))::text[])
  OR zentrova_doc_shared(parent, 'write'))
WITH CHECK (
  zentrova_doc_business(parent, id) = ANY ((SELECT zentrova_owned_businesses())::text[])
  OR (data IS NOT NULL AND zentrova_doc_key(parent, id) = ANY ((SELECT zentrova_staff_keys('write'))::text[]))
  OR (data IS NULL AND zentrova_doc_key(parent, id) = ANY ((SELECT zentrova_staff_keys('delete'))::text[]))
  OR (data IS NOT NULL AND zentrova_doc_shared(parent, 'write')));

-- Reading the stored form of a document (see the store's codec): a format byte, then a map
-- of (name, value) pairs; values are tagged, strings and bytes carry a varint length.
CREATE FUNCTION zentrova_varint(d bytea, pos int, OUT val bigint, OUT next int) LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE b int; shift int := 0;
BEGIN
  val := 0; next := pos;
  LOOP
    b := get_byte(d, next); next := next + 1;
    val := val | ((b & 127)::bigint << shift);
    EXIT WHEN b < 128;
    shift := shift + 7;
    IF shift > 56 THEN RAISE EXCEPTION 'bad document'; END IF;
  END LOOP;
END $$;

CREATE FUNCTION zentrova_skip_value(d bytea, pos int) RETURNS int LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE t int; v record; p int;
BEGIN
  t := get_byte(d, pos); p := pos + 1;
  IF t <= 2 THEN RETURN p; END IF;
  IF t <= 5 THEN RETURN p + 8; END IF;
  IF t IN (6, 7) THEN v := zentrova_varint(d, p); RETURN v.next + v.val::int; END IF;
  IF t = 8 THEN
    v := zentrova_varint(d, p); p := v.next;
    FOR i IN 1..v.val LOOP p := zentrova_skip_value(d, p); END LOOP;
    RETURN p;
  END IF;
  IF t = 9 THEN
    DECLARE n bigint; k record;
    BEGIN
      v := zentrova_varint(d, p); p := v.next; n := v.val;
      FOR i IN 1..n LOOP
        k := zentrova_varint(d, p); p := k.next + k.val::int;
        p := zentrova_skip_value(d, p);
      END LOOP;
    END;
    RETURN p;
  END IF;
  RAISE EXCEPTION 'bad document';
END $$;

-- Each top-level field as "name=" and the hex of its stored value.
CREATE FUNCTION zentrova_doc_fields(d bytea) RETURNS text[] LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE v record; p int; n bigint; name text; stop int; fields text[] := '{}';
BEGIN
  IF d IS NULL THEN RETURN NULL; END IF;
  IF get_byte(d, 0) <> 1 THEN RAISE EXCEPTION 'bad document'; END IF;
  v := zentrova_varint(d, 1); p := v.next; n := v.val;
  FOR i IN 1..n LOOP
    v := zentrova_varint(d, p);
    name := convert_from(substring(d FROM v.next + 1 FOR v.val::int), 'UTF8');
    p := v.next + v.val::int;
    stop := zentrova_skip_value(d, p);
    fields := fields || (name || '=' || encode(substring(d FROM p + 1 FOR stop - p), 'hex'));
    p := stop;
  END LOOP;
  RETURN fields;
END $$;

-- The text of top-level string field `field`; null when absent or not a string.
CREATE FUNCTION zentrova_doc_string(d bytea, field text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f text; raw bytea; v record;
BEGIN
  FOREACH f IN ARRAY coalesce(zentrova_doc_fields(d), '{}') LOOP
    IF split_part(f, '=', 1) = field THEN
      raw := decode(substring(f FROM length(field) + 2), 'hex');
      IF get_byte(raw, 0) <> 6 THEN RETURN NULL; END IF;
      v := zentrova_varint(raw, 1);
      RETURN convert_from(substring(raw FROM v.next + 1 FOR v.val::int), 'UTF8');
    END IF;
  END LOOP;
  RETURN NULL;
END $$;

-- The keys of map field `field` whose value is exactly true.
CREATE FUNCTION zentrova_doc_true_keys(d bytea, field text) RETURNS text[] LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f text; raw bytea; v record; p int; n bigint; name text; keys text[] := '{}';
BEGIN
  FOREACH f IN ARRAY coalesce(zentrova_doc_fields(d), '{}') LOOP
    IF split_part(f, '=', 1) = field THEN
      raw := decode(substring(f FROM length(field) + 2), 'hex');
      IF get_byte(raw, 0) <> 9 THEN RETURN keys; END IF;
      v := zentrova_varint(raw, 1); p := v.next; n := v.val;
      FOR i IN 1..n LOOP
        v := zentrova_varint(raw, p);
        name := convert_from(substring(raw FROM v.next + 1 FOR v.val::int), 'UTF8');
        p := v.next + v.val::int;
        IF get_byte(raw, p) = 2 THEN keys := keys || name; END IF;
        p := zentrova_skip_value(raw, p);
      END LOOP;
    END IF;
  END LOOP;
  RETURN keys;
END $$;

-- Whether an account may sign in now; a member who may not loses their connections.
CREATE FUNCTION zentrova_sync_login(account text) RETURNS boolean LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
DECLARE a zentrova_account; member_ok boolean; locked boolean; can boolean;
BEGIN
  SELECT * INTO a FROM zentrova_account WHERE uid = account;
  IF NOT FOUND THEN RETURN false; END IF;
  member_ok := NOT a.disabled AND (a.staff_business IS NULL OR EXISTS (
    SELECT FROM zentrova_member WHERE business = a.staff_business AND uid = account AND active));
  locked := EXISTS (SELECT FROM zentrova_sign_in_lock WHERE email = a.email AND until > now());
  SELECT rolcanlogin INTO can FROM pg_roles WHERE rolname = account;
  IF can IS DISTINCT FROM (member_ok AND NOT locked) THEN
    EXECUTE format('ALTER ROLE %I %s', account, CASE WHEN member_ok AND NOT locked THEN 'LOGIN' ELSE 'NOLOGIN' END);
  END IF;
  IF NOT member_ok THEN
    PERFORM pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = account AND pid <> pg_backend_pid();
  END IF;
  RETURN member_ok AND NOT locked;
END $$;

-- Writes the store makes that the access tables follow: a business root or directory entry
-- written by an account claims the business for it (when nobody has; else it is refused); a member document written by the
-- owner sets the member's permissions and status, and its deletion removes the member; a
-- member may stamp only `lastLoginAt` on their own document.
CREATE FUNCTION zentrova_follow_doc() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
DECLARE parts text[]; b text; who text := session_user; target text; owner_uid text; a zentrova_account;
BEGIN
  IF NOT EXISTS (SELECT FROM zentrova_account WHERE uid = who) THEN RETURN NEW; END IF;
  IF TG_WHEN = 'BEFORE' THEN
    IF NEW.parent IN ('\x627573696e6573736573'::bytea, convert_to('businessDirectory', 'UTF8')) THEN
      INSERT INTO zentrova_business(id, owner) VALUES (convert_from(NEW.id, 'UTF8'), who) ON CONFLICT DO NOTHING;
      IF (SELECT owner FROM zentrova_business WHERE id = convert_from(NEW.id, 'UTF8')) <> who THEN
        RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501', DETAIL = 'Bu işletme başka bir hesabın.';
      END IF;
    END IF;
    RETURN NEW;
  END IF;
  parts := zentrova_path_parts(NEW.parent);
  IF cardinality(parts) <> 3 OR parts[1] <> 'businesses' OR parts[3] <> 'members' THEN RETURN NEW; END IF;
  b := parts[2];
  target := convert_from(NEW.id, 'UTF8');
  SELECT owner INTO owner_uid FROM zentrova_business WHERE id = b;
  IF owner_uid IS DISTINCT FROM who THEN
    -- Only a member's own sign-in stamp gets here past the policies.
    IF TG_OP = 'INSERT' OR target <> who OR NEW.data IS NULL
       OR array(SELECT f FROM unnest(zentrova_doc_fields(OLD.data)) f WHERE f NOT LIKE 'lastLoginAt=%' ORDER BY f)
          IS DISTINCT FROM
          array(SELECT f FROM unnest(zentrova_doc_fields(NEW.data)) f WHERE f NOT LIKE 'lastLoginAt=%' ORDER BY f) THEN
      RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
        DETAIL = 'Personel bilgisini yalnızca işletme sahibi değiştirebilir.';
    END IF;
    RETURN NEW;
  END IF;
  SELECT * INTO a FROM zentrova_account WHERE uid = target;
  IF NOT FOUND OR a.staff_business IS DISTINCT FROM b THEN RETURN NEW; END IF;
  IF NEW.data IS NULL THEN
    DELETE FROM zentrova_member WHERE business = b AND uid = target;
  ELSE
    INSERT INTO zentrova_member(business, uid, active, permissions)
    VALUES (b, target, coalesce(zentrova_doc_string(NEW.data, 'status'), 'active') = 'active',
            zentrova_doc_true_keys(NEW.data, 'permissions'))
    ON CONFLICT (business, uid) DO UPDATE SET active = EXCLUDED.active, permissions = EXCLUDED.permissions;
  END IF;
  PERFORM zentrova_sync_login(target);
  RETURN NEW;
END $$;
CREATE TRIGGER docs_claim BEFORE INSERT ON docs FOR EACH ROW EXECUTE FUNCTION zentrova_follow_doc();
CREATE TRIGGER docs_members AFTER INSERT OR UPDATE ON docs FOR EACH ROW EXECUTE FUNCTION zentrova_follow_doc();

-- The login role of an address in this store.
CREATE FUNCTION zentrova_login_name(email text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT 'zentrova_u_' || left(encode(sha256(convert_to(current_database() || '/' || email, 'UTF8')), 'hex'), 32) $$;

CREATE FUNCTION zentrova_require_verifier(verifier text) RETURNS void LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF verifier IS NULL OR verifier NOT LIKE 'SCRAM-SHA-256$%' THEN
    RAISE EXCEPTION 'invalid-argument' USING DETAIL = 'Parola doğrulayıcısı SCRAM-SHA-256 olmalı.';
  END IF;
END $$;

-- The business a staff address ("<6 digits>_<digits>@…") belongs to; null for others.
CREATE FUNCTION zentrova_staff_business_of(email text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN email ~ '^[0-9]{6}_[0-9]+@' THEN left(email, 6) END $$;

-- Opens an account. Owners sign up themselves (from a device's connection); a staff address
-- only the owner of its business may open. The password arrives as a SCRAM verifier.
CREATE FUNCTION zentrova_create_account(email text, verifier text) RETURNS text LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
DECLARE account text := zentrova_login_name(email); staff text := zentrova_staff_business_of(email);
BEGIN
  IF email IS NULL OR email <> lower(btrim(email)) OR position('@' IN email) < 2 THEN
    RAISE EXCEPTION 'invalid-email';
  END IF;
  PERFORM zentrova_require_verifier(verifier);
  IF staff IS NOT NULL AND NOT EXISTS (SELECT FROM zentrova_business WHERE id = staff AND owner = session_user) THEN
    RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
      DETAIL = 'Personel hesabını yalnızca işletme sahibi açabilir.';
  END IF;
  IF EXISTS (SELECT FROM zentrova_account a WHERE a.email = zentrova_create_account.email)
     OR EXISTS (SELECT FROM pg_roles WHERE rolname = account) THEN
    RAISE EXCEPTION 'email-already-in-use';
  END IF;
  INSERT INTO zentrova_account(uid, email, staff_business) VALUES (account, email, staff);
  -- A staff account opens for sign-in once its member document says so.
  EXECUTE format('CREATE ROLE %I %s PASSWORD %L IN ROLE zentrova_member', account,
                 CASE WHEN staff IS NULL THEN 'LOGIN' ELSE 'NOLOGIN' END, verifier);
  RETURN account;
END $$;

-- The owner's checks over one of their business's staff accounts.
CREATE FUNCTION zentrova_owned_staff(account text) RETURNS zentrova_account LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
DECLARE a zentrova_account;
BEGIN
  SELECT * INTO a FROM zentrova_account WHERE uid = account;
  IF NOT FOUND THEN RAISE EXCEPTION 'user-not-found'; END IF;
  IF a.staff_business IS NULL OR NOT EXISTS (
      SELECT FROM zentrova_business WHERE id = a.staff_business AND owner = session_user) THEN
    RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
      DETAIL = 'Bu hesap üzerinde yalnızca işletmenin sahibi işlem yapabilir.';
  END IF;
  RETURN a;
END $$;

-- Removes a staff account of the caller's business that never became a member (an undone
-- creation).
CREATE FUNCTION zentrova_delete_account(account text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
DECLARE a zentrova_account := zentrova_owned_staff(account);
BEGIN
  IF EXISTS (SELECT FROM zentrova_member WHERE uid = account) THEN
    RAISE EXCEPTION 'failed-precondition' USING DETAIL = 'Hesabın personel kaydı hâlâ duruyor.';
  END IF;
  PERFORM pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = account;
  DELETE FROM zentrova_account WHERE uid = account;
  EXECUTE format('DROP ROLE %I', account);
END $$;

-- Suspends a staff account of the caller's business: it can no longer sign in, and its open
-- connections end. Its member document, if any, is the owner's to remove.
CREATE FUNCTION zentrova_disable_account(account text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
DECLARE a zentrova_account := zentrova_owned_staff(account);
BEGIN
  UPDATE zentrova_account SET disabled = true WHERE uid = account;
  PERFORM zentrova_sync_login(account);
END $$;

-- Gives a disabled staff account of the caller's business a new password and its use back.
CREATE FUNCTION zentrova_reenable_account(email text, verifier text) RETURNS text LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
DECLARE a zentrova_account;
BEGIN
  PERFORM zentrova_require_verifier(verifier);
  SELECT * INTO a FROM zentrova_account x WHERE x.email = zentrova_reenable_account.email;
  IF NOT FOUND THEN RAISE EXCEPTION 'user-not-found'; END IF;
  PERFORM zentrova_owned_staff(a.uid);
  IF NOT a.disabled THEN RAISE EXCEPTION 'email-already-in-use'; END IF;
  EXECUTE format('ALTER ROLE %I PASSWORD %L', a.uid, verifier);
  UPDATE zentrova_account SET disabled = false WHERE uid = a.uid;
  DELETE FROM zentrova_sign_in_failure f WHERE f.email = a.email;
  DELETE FROM zentrova_sign_in_lock l WHERE l.email = a.email;
  PERFORM zentrova_sync_login(a.uid);
  RETURN a.uid;
END $$;

-- Failed sign-ins per address, kept here so that every device counts the same: five within
-- 15 minutes lock the address for 15 minutes (its role cannot log in meanwhile).
CREATE FUNCTION zentrova_sign_in_check(email text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
DECLARE until_at timestamptz;
BEGIN
  SELECT until INTO until_at FROM zentrova_sign_in_lock l WHERE l.email = zentrova_sign_in_check.email;
  IF until_at > now() THEN RAISE EXCEPTION 'too-many-requests'; END IF;
  IF until_at IS NOT NULL THEN
    DELETE FROM zentrova_sign_in_lock l WHERE l.email = zentrova_sign_in_check.email;
    PERFORM zentrova_sync_login(uid) FROM zentrova_account a WHERE a.email = zentrova_sign_in_check.email;
  END IF;
END $$;

CREATE FUNCTION zentrova_sign_in_failed(email text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
BEGIN
  DELETE FROM zentrova_sign_in_failure f
   WHERE f.email = zentrova_sign_in_failed.email AND f.at <= now() - interval '15 minutes';
  INSERT INTO zentrova_sign_in_failure VALUES (email, now());
  IF (SELECT count(*) FROM zentrova_sign_in_failure f WHERE f.email = zentrova_sign_in_failed.email) >= 5 THEN
    DELETE FROM zentrova_sign_in_failure f WHERE f.email = zentrova_sign_in_failed.email;
    INSERT INTO zentrova_sign_in_lock VALUES (email, now() + interval '15 minutes')
      ON CONFLICT ON CONSTRAINT zentrova_sign_in_lock_pkey DO UPDATE SET until = EXCLUDED.until;
    PERFORM zentrova_sync_login(uid) FROM zentrova_account a WHERE a.email = zentrova_sign_in_failed.email;
  END IF;
END $$;

-- Called on the account's own connection right after it opened: clears its failures and
-- stamps the sign-in. Returns the address and the sign-in time.
CREATE FUNCTION zentrova_signed_in(OUT email text, OUT signed_in timestamptz) LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
BEGIN
  UPDATE zentrova_account a SET last_sign_in = now() WHERE a.uid = session_user RETURNING a.email INTO email;
  IF email IS NULL THEN RAISE EXCEPTION 'user-not-found'; END IF;
  DELETE FROM zentrova_sign_in_failure f WHERE f.email = zentrova_signed_in.email;
  signed_in := now();
END $$;

-- Whether account `account` may still sign in (exists, not suspended or removed).
CREATE FUNCTION zentrova_login_allowed(account text) RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
  SELECT EXISTS (SELECT FROM zentrova_account a WHERE a.uid = account AND NOT a.disabled AND (a.staff_business IS NULL
    OR EXISTS (SELECT FROM zentrova_member m WHERE m.business = a.staff_business AND m.uid = account AND m.active))) $$;

CREATE FUNCTION zentrova_account_email(account text) RETURNS text LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, public AS $$
  SELECT email FROM zentrova_account WHERE uid = account AND (uid = session_user OR EXISTS (
    SELECT FROM zentrova_business b WHERE b.id = staff_business AND b.owner = session_user)) $$;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
GRANT EXECUTE ON FUNCTION zentrova_path_parts(bytea), zentrova_doc_business(bytea, bytea), zentrova_doc_key(bytea, bytea),
  zentrova_doc_user(bytea), zentrova_doc_shared(bytea, text), zentrova_owned_businesses(), zentrova_staff_keys(text), zentrova_owns_now(text),
  zentrova_is_admin() TO zentrova_member, zentrova_device;
GRANT EXECUTE ON FUNCTION zentrova_login_name(text), zentrova_create_account(text, text),
  zentrova_sign_in_check(text), zentrova_sign_in_failed(text), zentrova_login_allowed(text),
  zentrova_require_verifier(text), zentrova_staff_business_of(text) TO zentrova_member, zentrova_device;
GRANT EXECUTE ON FUNCTION zentrova_signed_in(), zentrova_delete_account(text), zentrova_disable_account(text),
  zentrova_reenable_account(text, text), zentrova_account_email(text) TO zentrova_member;
INSERT INTO docstore_meta VALUES ('access', 'zentrova-access-1');
)SQL";

}  // namespace zentrova::testing
